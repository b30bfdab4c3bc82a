#pragma once
#include "platform/gui/window.h"

namespace kv {

class ComboBox;
class DataSource;
class EditBox;

// The login window: user name and password; Enter in the password box logs in.
class LoginWindow : public Window {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget *owner = nullptr);
    // Handles a key in the password box; true when the key was Enter and
    // a login succeeded.
    bool loginOnEnter(int key, int modifiers);
    bool succeeded() const { return m_succeeded; }

private:
    ComboBox *m_user;
    EditBox *m_password;
    DataSource *m_users;
    DataSource *m_settings = nullptr; // opened at the login
    bool m_succeeded = false;
};

} // namespace kv
