#include "app/loginwindow.h"
#include "app/login.h"
#include "data/tables.h"
#include "platform/core/datasource.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/units.h"
#include "platform/core/waitcursor.h"
#include <QDate>

namespace kv {

namespace {
Window::Style loginStyle()
{
    Window::Style style;
    // The background picture draws the product title itself.
    style.background = QStringLiteral(":/art/background_login.svg");
    style.escCloses = true;
    style.closeBox = false;
    return style;
}
} // namespace

LoginWindow::LoginWindow(QWidget *owner)
    : Window(QStringLiteral("LoginWindow"), QSize(360, 240), loginStyle(), owner)
{
    setWindowTitle(QStringLiteral("Korvanel"));
    m_users = new DataSource(new DatabaseProvider(tables::userTable()), this);
    m_users->setObjectName(QStringLiteral("数据源1"));

    // The background picture carries the captions of the two boxes.
    m_user = place(new ComboBox, "组合框1", this, 152, 136, 120, 20);
    bind::combo(m_user, m_users, QStringLiteral("用户名"));
    m_user->setCurrentIndex(-1);
    m_user->setEditText(QString());

    m_password = place(new EditBox, "编辑框2", this, 152, 166, 120, 18);
    m_password->setPasswordMode(true);
    m_password->setMaxLength(8);
    m_password->setText(QStringLiteral("********"));
    m_password->setSelectAllOnFirstFocus(true);
    connect(m_password, &EditBox::keyDown, this, [this](int key, int modifiers) { loginOnEnter(key, modifiers); });
}

bool LoginWindow::loginOnEnter(int key, int modifiers)
{
    Q_UNUSED(modifiers)
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QString name = m_user->currentText();
    // Checking a hashed password takes a noticeable moment on a busy machine.
    const int record = [&] {
        const WaitCursor busy;
        return findLoginRecord(*m_users, name, m_password->text());
    }();
    if (record == 0) {
        msg::info(QStringLiteral("用户名错或密码不正确"));
        return false;
    }
    {
        const WaitCursor busy; // hashing a clear-text password takes as long
        upgradeClearPassword(*m_users, record, m_password->text());
    }
    // The settings record is needed only now: opening it waits until a login
    // is made, so the window shows sooner.
    if (!m_settings) {
        m_settings = new DataSource(new DatabaseProvider(tables::settingsRecord()), this);
        m_settings->setObjectName(QStringLiteral("数据源2"));
    }
    applyLogin(*m_settings, name, m_users->cell(record, tables::userfield::rights), QDate::currentDate());
    m_succeeded = true;
    close();
    return true;
}

} // namespace kv
