/*
 * Declares BackupWindow, a Window subclass whose owner widget is optional.
 */
#pragma once
#include "platform/window.h"

namespace kv {

class BackupWindow : public Window {
    Q_OBJECT
public:
    explicit BackupWindow(QWidget *owner = nullptr);
};

} // namespace kv
