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
    // ("slots" is a word Qt keeps for itself, hence slotTotal.)
    GrafData(int slotTotal, int columns)
        : m_slots(slotTotal), m_columns(columns), m_cells(qsizetype(slotTotal) * columns)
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

    // Keeps the first `slotTotal` record slots (or adds empty ones).
    void resizeSlots(int slotTotal)
    {
        m_slots = slotTotal;
        m_cells.resize(qsizetype(slotTotal) * m_columns);
    }

    friend bool operator==(const GrafData &, const GrafData &) = default;

private:
    int m_slots = 0;
    int m_columns = 0;
    QList<QVariant> m_cells;
};
