#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

// An amount of money, points or consumption amount, exact to 0.0001. Typed texts
// are parsed without passing through floating point; stored values come back
// from the database as numbers and are rounded to the nearest 0.0001.
class Money {
public:
    static constexpr qint64 kScale = 10000;
    // The largest amount the program takes: 11 digits before the point, 4 after
    // (99,999,999,999.9999). Every such amount is exact in both engines' money
    // columns (numeric(19,4), and a REAL on SQLite: a double is exact to 0.0001
    // only below 2^53 ten-thousandths, about 900 billion), and sums of them stay
    // far inside the 64 bits of Money.
    static constexpr qint64 kMaxWhole = 99'999'999'999;
    static constexpr qint64 kMaxUnits = kMaxWhole * kScale + (kScale - 1);

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.units_ = units; return m; }
    static Money fromDouble(double value);
    static Money fromVariant(const QVariant &value); // null → 0
    // "12.5", " 3 ", "-0.01", "1e3" → exact amount (a fifth decimal rounds half
    // away from zero, "-0" is 0); empty, not a number, or beyond what a money
    // column holds exactly (more than 11 digits before the point) → nullopt.
    static std::optional<Money> parse(const QString &text);

    qint64 units() const { return units_; }
    double toDouble() const { return double(units_) / kScale; }
    // General form: 50, 12.5, 3.75, 0.3.
    QString toString() const;
    // The value to bind for a money column: an exact decimal text.
    QVariant toSql() const { return toString(); }

    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    Money operator+(Money o) const { return fromUnits(units_ + o.units_); }
    Money operator-(Money o) const { return fromUnits(units_ - o.units_); }
    Money operator-() const { return fromUnits(-units_); }
    Money &operator+=(Money o) { units_ += o.units_; return *this; }
    Money &operator-=(Money o) { units_ -= o.units_; return *this; }
    Money operator*(qint64 n) const { return fromUnits(units_ * n); }
    auto operator<=>(const Money &) const = default;

private:
    qint64 units_ = 0;
};
