#pragma once
// Work that may hang on something outside the program (a share, a drive)
// runs on a thread of its own, and the caller waits for it at most
// `boundMs`, calling `tick` every `tickMs` meanwhile to keep its window
// alive. A task that never answers is left to finish on its own, so it must
// hold only copies of what it uses. Empty when no answer came in time.
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace kv {

template <typename T>
std::optional<T> askAside(std::function<T()> work, int boundMs, const std::function<void()> &tick = {},
                          int tickMs = 40)
{
    auto task = std::make_shared<std::packaged_task<T()>>(std::move(work));
    std::future<T> answer = task->get_future();
    std::thread([task] { (*task)(); }).detach();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const qint64 left = std::max<qint64>(0, boundMs - waited.elapsed());
        if (answer.wait_for(std::chrono::milliseconds(tick ? std::min<qint64>(tickMs, left) : left))
            == std::future_status::ready)
            return answer.get();
        if (waited.elapsed() >= boundMs)
            return std::nullopt;
        if (tick)
            tick();
    }
}

} // namespace kv
