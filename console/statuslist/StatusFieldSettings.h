#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace ov::console {

// One column of the workstation status list.
struct StatusFieldSetting {
    std::int16_t Display = 0;  // non-zero: shown; 0: present with width 0
    std::int32_t Position = 0; // 1-based column index; the name is column 1
    double Width = 0;          // twips

    bool operator==(const StatusFieldSetting&) const = default;
};

// The 14 column records, one per status field id, each 0/0/0 before the first load.
class StatusFieldSettings {
public:
    static constexpr std::size_t Count = 14;
    static const std::array<const char*, Count>& ids();

    // The record of an id (exact, with regard to case); null for any other text.
    StatusFieldSetting* find(const QString& id);
    const StatusFieldSetting* find(const QString& id) const;

    // Refills the records from the server's status field settings document.
    // The first failure (a text that is no document, a Field without one of its
    // four children, a value that does not convert) ends the reading: the
    // records read before keep their new values, the rest their old ones.
    bool read(const QString& document);

private:
    std::array<StatusFieldSetting, Count> records_{};
};

} // namespace ov::console
