#include "RootAdaptor.h"

#include "MprisService.h"

RootAdaptor::RootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service) {}

void RootAdaptor::Raise() {
    service_->Raise();
}

void RootAdaptor::Quit() {
    service_->Quit();
}
