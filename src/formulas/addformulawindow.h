#pragma once
#include "platform/window.h"

namespace kv {

// Adds a new formula: its code, category, name and texts. Modeless; the main
// window opens at most one.
class AddFormulaWindow : public Window {
    Q_OBJECT
public:
    explicit AddFormulaWindow(QWidget *owner = nullptr);
};

} // namespace kv
