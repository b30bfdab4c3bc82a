/*
 * Declares the query window, a Window with only an owner-taking constructor.
 */
#pragma once
#include "platform/window.h"

namespace kv {

class QueryWindow : public Window {
    Q_OBJECT
public:
    explicit QueryWindow(QWidget *owner = nullptr);
};

} // namespace kv
