#pragma once

// The options that each give one field of a record: the --health-* durations and the
// block I/O limits of a device. The handlers fill the fields by these rows, and the writer
// writes them in the rows' order.

#include "model/container.h"

#include <array>
#include <string_view>
#include <vector>

namespace conversion {

// A --health-* option and the field of the health check it gives.
struct HealthField
{
    std::string_view option; // without "--"
    std::string_view key;    // under healthcheck
    Text Healthcheck::*field;
    ScalarType type = ScalarType::Text;
};

inline constexpr auto health_fields = std::to_array<HealthField>({
    {"health-interval", "interval", &Healthcheck::interval},
    {"health-timeout", "timeout", &Healthcheck::timeout},
    {"health-retries", "retries", &Healthcheck::retries, ScalarType::Integer},
    {"health-start-period", "start_period", &Healthcheck::start_period},
    {"health-start-interval", "start_interval", &Healthcheck::start_interval},
});

// A block I/O option that gives a device's limit as PATH:VALUE, and where it goes.
struct DeviceLimitField
{
    std::string_view option; // without "--"
    std::string_view key;    // under blkio_config
    std::vector<DeviceLimit> BlockIo::*limits;
    std::string_view value_key; // the key of the VALUE in each entry
    ScalarType type;
};

inline constexpr auto device_limit_fields = std::to_array<DeviceLimitField>({
    {"blkio-weight-device", "weight_device", &BlockIo::weight_device, "weight", ScalarType::Integer},
    {"device-read-bps", "device_read_bps", &BlockIo::device_read_bps, "rate", ScalarType::TextOrInteger},
    {"device-read-iops", "device_read_iops", &BlockIo::device_read_iops, "rate", ScalarType::Integer},
    {"device-write-bps", "device_write_bps", &BlockIo::device_write_bps, "rate", ScalarType::TextOrInteger},
    {"device-write-iops", "device_write_iops", &BlockIo::device_write_iops, "rate", ScalarType::Integer},
});

} // namespace conversion
