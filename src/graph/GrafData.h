#pragma once

#include <QList>
#include <QVariant>

// The graph table: one row per record slot r (0..N, the last one empty) and
// one column per file field c (0..LastColumn). Column 0 holds the time text,
// columns 1 to 4 the values.
class GrafData
{
public:
    GrafData() = default;
    GrafData(int slots, int columns)
        : m_slots(slots), m_columns(columns), m_cells(qsizetype(slots) * columns)
    {
    }

    int slotCount() const { return m_slots; }
    int columnCount() const { return m_columns; }
    bool isEmpty() const { return m_slots == 0; }

    const QVariant &cell(int r, int c) const { return m_cells[qsizetype(r) * m_columns + c]; }
    void setCell(int r, int c, QVariant value)
    {
        m_cells[qsizetype(r) * m_columns + c] = std::move(value);
    }

    friend bool operator==(const GrafData &, const GrafData &) = default;

private:
    int m_slots = 0;
    int m_columns = 0;
    QList<QVariant> m_cells;
};
