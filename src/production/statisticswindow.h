/*
 * Declares the statistics window, a Window with an owner-taking constructor.
 */
#pragma once
#include "platform/window.h"

namespace kv {

class StatisticsWindow : public Window {
    Q_OBJECT
public:
    explicit StatisticsWindow(QWidget *owner = nullptr);
};

} // namespace kv
