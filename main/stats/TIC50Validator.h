// The response level of the dose-response tab: 20.0 to 80.0 percent with one decimal; anything else is
// pulled to the nearer end.
#pragma once

#include <QDoubleValidator>

class TIC50Validator : public QDoubleValidator
{
    Q_OBJECT

public:
    explicit TIC50Validator(QObject* parent = nullptr);
    ~TIC50Validator() override;

    void fixup(QString& input) const override;
};
