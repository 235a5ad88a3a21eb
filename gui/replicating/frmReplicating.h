#pragma once
// The window a Replicate shows while its copies are placed, POV-Ray measuring
// and tracing or the copies drawn again and again, with the Cancel that ends
// the placing before anything is written.

#include <QDialog>

class QLabel;
class QPushButton;

namespace scatterwright {

class frmReplicating final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmReplicating)
public:
    explicit frmReplicating(QWidget* parent);
    ~frmReplicating() override;

    void finish();

Q_SIGNALS:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel* PlacingLabel = nullptr;
    QPushButton* cmdCancel = nullptr;
};

}  // namespace scatterwright
