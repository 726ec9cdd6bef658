#pragma once

#include "HttpTransport.h"

#include <QObject>
#include <functional>
#include <memory>
#include <thread>

namespace metadata {

// Loads qmaru-network.so (beside the program, or in ../lib/qmaru/) on a thread of its own, so
// that neither the launch nor any tick waits for Qt Network to load.
class TransportLoader : public QObject {
public:
    using Loaded = std::function<void(std::unique_ptr<HttpTransport> transport, QString why)>;

    explicit TransportLoader(QObject* parent = nullptr);
    ~TransportLoader() override; // waits for the loading thread

    // Starts loading; `loaded` runs once on this thread, with a transport or why there is none.
    void Start(Loaded loaded);

private:
    std::thread thread_;
};

} // namespace metadata
