// The marker selector as the DNA-fragmentation window shows it: 2, 3 and 4 buttons in the markers' colours,
// with captions at 203 pixels wide and without at 100, on a panel of the window's grey.
#include "USelectMarker.h"

#include "kit/TScreenRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace
{
QWidget* Selectors(bool captions)
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("SelectMarkerScreen"));
    auto* layout = new QVBoxLayout(panel);
    const QColor colours[] = {QColor(0, 160, 0), QColor(220, 0, 0), QColor(0, 0, 220), QColor(230, 160, 0)};
    for (int count : {2, 3, 4})
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("%1 markers").arg(count), panel));
        auto* marker = new TSelectMarker(panel);
        // Captions need the wider panel: a quarter of 100 pixels holds the button alone.
        marker->setFixedSize(captions ? 203 : 100, 30);
        marker->SetCount(count);
        marker->SetShowCaption(captions);
        for (int i = 1; i <= 4; ++i)
            marker->SetButtonColor(i, colours[i - 1]);
        marker->SetItemIndex(count - 1);
        row->addWidget(marker);
        row->addStretch();
        layout->addLayout(row);
    }
    panel->resize(captions ? 320 : 220, 140);
    return panel;
}

TScreenRegistry::Add captioned("ZarvoMarlo", "select-marker-captions", [] { return Selectors(true); });
TScreenRegistry::Add plain("ZarvoMarlo", "select-marker", [] { return Selectors(false); });
} // namespace
