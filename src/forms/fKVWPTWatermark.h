#pragma once
// " Formularhintergrund": the background picture of a template ("HG": file
// beside the template; position and size in 1/10 mm) and the frame around
// the page ("RM4": four distances from the paper edges in 1/10 mm). JPG and
// PNG pictures are drawn like BMP; the frame is drawn where "RM" is absent.

#include <QDialog>

class KVDocument;
class QComboBox;
class QSpinBox;

class TfrmKVWPTWatermark : public QDialog
{
    Q_OBJECT
public:
    TfrmKVWPTWatermark(const KVDocument &document, QWidget *parent = nullptr);

    // Writes "HG" and "RM4" as the dialog shows them ("<kein>" and a frame
    // with a distance of 0 remove them).
    void Apply(KVDocument &document) const;

private:
    QComboBox *cbBild = nullptr;
    QSpinBox *seX = nullptr;
    QSpinBox *seY = nullptr;
    QSpinBox *seB = nullptr;
    QSpinBox *seH = nullptr;
    QList<QSpinBox *> m_frame;
};
