// Creates the data folder of a Korvanel installation: lib with every table
// and report template, help with the help page, and an empty backup folder.
//
//   korvanel-mkdata [--folder DIR] [--admin-password PW] [--sample]
//
// Without --admin-password the administrator's password is asked for on the
// terminal (not echoed). DIR defaults to the folder of this program.
#include "data/datafolder.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QString askPassword(const char *prompt)
{
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputs("\n", stderr);
    }
    return QString::fromStdString(line);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates the Korvanel data folder (lib, help, backup)."));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Program folder to create the data in."), QStringLiteral("dir"));
    const QCommandLineOption password(QStringLiteral("admin-password"), QStringLiteral("Password of the user 管理员 (at most 8 characters)."), QStringLiteral("password"));
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("Add sample categories, formulas, stock and customers."));
    parser.addOptions({folder, password, sample});
    parser.process(app);

    kv::datafolder::Options options;
    options.sampleData = parser.isSet(sample);
    if (parser.isSet(password)) {
        options.adminPassword = parser.value(password);
    } else {
        options.adminPassword = askPassword("管理员密码 (at most 8 characters): ");
        if (askPassword("再输入一次 (repeat): ") != options.adminPassword) {
            std::fputs("The two passwords differ; nothing was created.\n", stderr);
            return 2;
        }
    }
    const QString target = parser.isSet(folder) ? parser.value(folder) : QCoreApplication::applicationDirPath();
    QString error;
    if (!kv::datafolder::build(QDir(target).absolutePath(), options, &error)) {
        std::fputs(qPrintable(error + QLatin1Char('\n')), stderr);
        return 1;
    }
    std::fputs(qPrintable(QStringLiteral("Data folder created in %1\n").arg(QDir(target).absolutePath())), stdout);
    return 0;
}
