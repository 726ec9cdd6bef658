#pragma once

#include <QObject>
#include <functional>

// Every event handler takes the object that sent the event.
using TObject = QObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// Binds a form's handler method to an event, as a stored form description does by name.
template <class Form> TNotifyEvent Handler(Form* form, void (Form::*method)(TObject*)) {
    return [form, method](TObject* sender) {
        (form->*method)(sender);
    };
}

template <class Form>
TCloseEvent Handler(Form* form, void (Form::*method)(TObject*, TCloseAction&)) {
    return [form, method](TObject* sender, TCloseAction& action) {
        (form->*method)(sender, action);
    };
}
