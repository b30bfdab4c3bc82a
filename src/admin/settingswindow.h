/*
 * Declares the settings window, a Window built from an optional owner.
 */
#pragma once
#include "platform/window.h"

namespace kv {

class SettingsWindow : public Window {
    Q_OBJECT
public:
    explicit SettingsWindow(QWidget *owner = nullptr);
};

} // namespace kv
