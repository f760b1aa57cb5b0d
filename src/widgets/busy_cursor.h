#pragma once

namespace widgets {

/// The hourglass for the lifetime of the object: set on construction, taken back on
/// destruction, so every way out of a command (including exceptions) restores the cursor.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace widgets
