#include "forms/guard.h"

#include "forms/ansi.h"
#include "forms/prompts.h"
#include "texts.h"
#include "winapi/errors.h"

#include <exception>

void guarded(QWidget *parent, const std::function<void()> &handler)
{
    std::string message;
    try {
        handler();
        return;
    } catch (const EMelodropError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        // Not one of the tool's own errors (out of memory, a library's
        // failure); still shown rather than ending the program.
        message = e.what();
    } catch (...) {
        message = texts::UnknownError;
    }
    // The box is shown outside the handler: its own event loop must not run
    // while an exception is in flight.
    Prompts::error(parent, fromAnsi(errorBoxText(message)));
}
