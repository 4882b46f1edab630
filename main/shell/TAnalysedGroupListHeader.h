// The header of the analysed groups' tree view.
#pragma once

#include <QHeaderView>

class TAnalysedGroupListHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TAnalysedGroupListHeader(QWidget* parent = nullptr);

protected:
    // Column 0 reads "Analysed Data" whatever the model's header says.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
