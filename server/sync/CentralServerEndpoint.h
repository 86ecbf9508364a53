#pragma once

#include <QString>

namespace ov {

struct OptionValues;

// Where the site's requests to the central server go and how long each may take.
class CentralServerEndpoint {
public:
    static constexpr int DefaultTimeoutSeconds = 60;

    // "http://" + server + ":" + port + "/", from the options as they are now.
    static QString CentralServerURL(const OptionValues& options);
    // The base URL + the topic + "/". The topic is one path segment: it is
    // percent-encoded whole, so no topic can add a segment or a query.
    static QString topicURL(const OptionValues& options, const QString& topic);
    // "." and ".." name no topic but the folder itself or the one above, and
    // every HTTP layer reads them so even when encoded.
    static bool isTopic(const QString& topic);
    // The transfer time-out of every request: [MultiSite] TimeoutSeconds of
    // the settings file; a value that is not a positive number gives the default.
    static int timeoutMs();
};

} // namespace ov
