// Creates the data folder of a Korvanel installation: lib with every table
// and report template, help with the help page, and an empty backup folder.
//
//   korvanel-mkdata [--folder DIR] [--admin-password PW] [--sample]
//
// Without --admin-password the administrator's password is asked for on the
// terminal (not echoed). DIR defaults to the folder of this program.
#include "data/datafolder.h"
#include "platform/core/translations.h"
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
    kv::translations::installQtChinese(); // the help text of the options parser
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("创建 Korvanel 的数据文件夹：lib (数据库和报表模板)、help (帮助页) 和 backup (备份)。"));
    parser.addHelpOption();
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("在这个程序文件夹中创建 (默认：本程序所在的文件夹)。"), QStringLiteral("dir"));
    const QCommandLineOption password(QStringLiteral("admin-password"), QStringLiteral("用户“管理员”的密码 (最多 8 个字符)；不给出时在终端上询问。"), QStringLiteral("password"));
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("加入示例的配方类别、配方、库存原料和客户，供试用。"));
    parser.addOptions({folder, password, sample});
    parser.process(app);

    kv::datafolder::Options options;
    options.sampleData = parser.isSet(sample);
    if (parser.isSet(password)) {
        options.adminPassword = parser.value(password);
    } else {
        options.adminPassword = askPassword("管理员的密码 (最多 8 个字符，输入时不显示)：");
        if (askPassword("再输入一次密码：") != options.adminPassword) {
            std::fputs("两次输入的密码不一致，什么也没有创建。\n", stderr);
            return 2;
        }
    }
    const QString target = parser.isSet(folder) ? parser.value(folder) : QCoreApplication::applicationDirPath();
    QString error;
    if (!kv::datafolder::build(QDir(target).absolutePath(), options, &error)) {
        std::fputs(qPrintable(error + QLatin1Char('\n')), stderr);
        return 1;
    }
    std::fputs(qPrintable(QStringLiteral("数据文件夹已创建于 %1\n").arg(QDir(target).absolutePath())), stdout);
    return 0;
}
