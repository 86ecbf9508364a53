#pragma once

#include <QCheckBox>

namespace ov::console {

// A settings box that is set or cleared. A stored "2" still shows it greyed
// (it prints nothing), but the operator's click or Space only ever sets or
// clears it: greyed goes to set, as it looks.
class IncludeCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit IncludeCheckBox(const QString& caption, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
};

} // namespace ov::console
