#pragma once

#include "mci/Mci.h"

#include <QString>
#include <optional>

// One "CDAudio" device of the layer on a disc, closed again at the end of the test.
class OpenDevice {
public:
    explicit OpenDevice(const QString& path);
    ~OpenDevice();
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    mci::DeviceId Id() const { return id_; }
    mci::Error OpenError() const { return error_; }

    mci::Error Send(mci::Command command, std::uint32_t flags, mci::Params& params) const;
    mci::Error SetTimeFormat(std::uint32_t format) const;
    // The item's value, of the track where one is given; the command's code in `error`.
    std::uint32_t Status(std::uint32_t item, std::optional<unsigned> track,
                         mci::Error* error) const;
    mci::Error Seek(std::uint32_t to) const;

private:
    mci::DeviceId id_ = 0;
    mci::Error error_ = 0;
};
