// The message entry of a frame window: numbered messages with two
// parameters, posted (queued, no answer) or sent (the sender waits for the
// handler's result). A send from another thread runs its handler on the
// window's thread; a send on that thread calls it directly. Once the window
// starts closing, pending and later sends are answered at once, so a
// waiting sender is never left behind.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QObject>

namespace k52::ui {

class MessageEntry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<long(std::uintptr_t wParam, std::intptr_t lParam)>;
    // Runs around every handler of a send (the program enters and leaves its
    // silent mode there); it must call `run` and restore its state even when
    // `run` throws.
    using SendWrapper = std::function<long(const std::function<long()>& run)>;

    explicit MessageEntry(QObject* parent = nullptr);
    ~MessageEntry() override;

    void SetHandler(unsigned message, Handler handler);
    void SetSendWrapper(unsigned first, unsigned last, SendWrapper wrapper);

    // The handler's result; empty when no handler takes the message, when
    // the handler threw, or when the window is closing.
    std::optional<long> Send(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Queued on the window's thread; nothing is answered.
    void Post(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

    // From now on every send is answered at once, and waiting senders wake.
    void BeginClosing();
    bool IsClosing() const;

private:
    struct Pending;
    std::optional<long> Dispatch(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void Finish(const std::shared_ptr<Pending>& pending, std::optional<long> result);

    std::map<unsigned, Handler> m_handlers;
    struct Wrapper {
        unsigned first, last;
        SendWrapper wrap;
    };
    std::vector<Wrapper> m_wrappers;
    mutable std::mutex m_mutex;
    bool m_closing = false;
    std::vector<std::shared_ptr<Pending>> m_pending;
};

}  // namespace k52::ui
