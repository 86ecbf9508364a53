#pragma once

namespace ov::console {

// An indexed group of menu items (item i at index i): their check marks and
// Enabled states. The main window hands its menu actions; tests a small fake.
class MenuItemGroup {
public:
    virtual ~MenuItemGroup() = default;

    virtual bool isChecked(int index) const = 0;
    virtual void setChecked(int index, bool checked) = 0;
    virtual void setEnabled(int index, bool enabled) = 0;
};

} // namespace ov::console
