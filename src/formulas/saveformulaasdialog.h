#pragma once
#include "platform/window.h"

namespace kv {

// Copies the formula chosen in the main window (the session's
// sourceFormulaCode) under a new code and category. Opened modally.
class SaveFormulaAsDialog : public Window {
    Q_OBJECT
public:
    explicit SaveFormulaAsDialog(QWidget *owner = nullptr);
};

} // namespace kv
