#pragma once
// The one place where errors of the handlers end. Every connection, timer
// tick, FormCreate and FormClose runs through guarded(): an error ends the
// handler where it was raised, the standard error box shows its message, and
// the window goes on working. No exception ever leaves a Qt slot.
#include <QObject>
#include <QWidget>

#include <functional>

void guarded(QWidget *parent, const std::function<void()> &handler);

// Connects a signal to a handler of a form through guarded(). The handler
// takes the signal's leading arguments it wants, or none.
template <typename Sender, typename Signal, typename Form, typename... Args>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Form *form, void (Form::*handler)(Args...))
{
    return QObject::connect(sender, signal, form,
                            [form, handler](Args... args) { guarded(form, [&] { (form->*handler)(args...); }); });
}
