#pragma once
// Where the MQTT broker is and how to reach it: mqtt://[user[:password]@]host[:port][/prefix]
// (port 1883) or mqtts://... (TLS, port 8883). User and password may be percent-encoded; the
// prefix is the path without its leading "/", may hold "/" but never "+" or "#", and is
// "tintorel" when left out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace line {

constexpr std::uint16_t kMqttPort = 1883;
constexpr std::uint16_t kMqttTlsPort = 8883;
constexpr std::string_view kMqttDefaultPrefix = "tintorel";

struct MqttUrl {
    bool tls = false;
    std::optional<std::string> user; // decoded
    std::optional<std::string> password;
    std::string host; // without brackets
    std::uint16_t port = kMqttPort;
    std::string prefix{kMqttDefaultPrefix};

    // "<host>:<port>", an IPv6 host in brackets.
    std::string HostPort() const;
    // "<user>@<host>:<port>", or HostPort() without a user: never the password.
    std::string Shown() const;
};

// Nothing when the text is not such a URL: another scheme, a host that is not one, a port
// that is not a number from 1 to 65535, a broken percent-encoding, a NUL or a control
// character, or a prefix with "+" or "#" or beginning with "$". Blanks around it are ignored.
std::optional<MqttUrl> ParseMqttUrl(std::string_view text);

// The text with any password left out ("mqtt://user@host" for "mqtt://user:secret@host"), for
// showing a text that may not be a URL at all.
std::string WithoutPassword(std::string_view text);

} // namespace line
