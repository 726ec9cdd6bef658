#include "ApplicationAdaptor.h"

#include "ApplicationService.h"

ApplicationAdaptor::ApplicationAdaptor(ApplicationService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service) {}

void ApplicationAdaptor::Activate(const QVariantMap& /*platform_data*/) {
    service_->Activate();
}

void ApplicationAdaptor::Open(const QStringList& uris, const QVariantMap& /*platform_data*/) {
    service_->Open(uris);
}

void ApplicationAdaptor::ActivateAction(const QString& action_name,
                                        const QVariantList& /*parameter*/,
                                        const QVariantMap& /*platform_data*/) {
    service_->ActivateAction(action_name);
}
