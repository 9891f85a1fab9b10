#include "forms/guard.h"

#include "forms/ansi.h"
#include "forms/prompts.h"
#include "winapi/errors.h"

void guarded(QWidget *parent, const std::function<void()> &handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (...) {
        message = currentErrorMessage();
    }
    // The box is shown outside the handler: its own event loop must not run
    // while an exception is in flight.
    Prompts::error(parent, fromAnsi(errorBoxText(message)));
}
