#include "PlayerAdaptor.h"

#include "MprisService.h"
#include "PlayerSnapshot.h"
#include "TrackMetadata.h"

PlayerAdaptor::PlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service)
    , service_(service) {}

QString PlayerAdaptor::PlaybackStatus() const {
    return service_->Now().StatusName();
}

QString PlayerAdaptor::LoopStatus() const {
    return service_->Now().LoopName();
}

void PlayerAdaptor::SetLoopStatus(const QString& status) {
    // "Track" has no counterpart: the one repeat switch repeats the disc.
    if (status == QLatin1String("Playlist"))
        service_->SetRepeat(true);
    else if (status == QLatin1String("None"))
        service_->SetRepeat(false);
}

double PlayerAdaptor::Volume() const {
    return service_->Now().volume;
}

void PlayerAdaptor::SetVolume(double volume) {
    service_->SetVolume(volume);
}

QVariantMap PlayerAdaptor::Metadata() const {
    return TrackMetadata::Of(service_->Now());
}

qlonglong PlayerAdaptor::Position() const {
    return service_->Now().positionUs;
}

bool PlayerAdaptor::HasDisc() const {
    return service_->Now().HasDisc();
}

void PlayerAdaptor::Next() {
    service_->Next();
}

void PlayerAdaptor::Previous() {
    service_->Previous();
}

void PlayerAdaptor::Pause() {
    service_->Stop();
}

void PlayerAdaptor::PlayPause() {
    service_->PlayPause();
}

void PlayerAdaptor::Stop() {
    service_->Stop();
}

void PlayerAdaptor::Play() {
    service_->Play();
}

void PlayerAdaptor::Seek(qlonglong Offset) {
    service_->Seek(Offset);
}

void PlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    service_->SetPosition(TrackId, Position);
}

void PlayerAdaptor::OpenUri(const QString& Uri) {
    service_->OpenUri(Uri);
}
