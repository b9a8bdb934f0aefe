/*
 * Exposes the ChartsState's weeks to a Qt table view in the table's order. The model keeps no rows
 * of its own: each call reads the state afresh. It resets whole on a new answer, a new order or an
 * "Año anterior" change, and on a new choice it only re-announces fonts. Four fixed columns, two
 * dates then the app and traditional values, are followed while "Año anterior" is on by one pair
 * per channel from canalesAnteriores: last year's value at even columns and its change at odd
 * ones.
 */
#include "weeks_table_model.h"

#include "base/formats.h"
#include "chart_weeks.h"
#include "charts_state.h"

#include <QGuiApplication>
#include <QPalette>

WeeksTableModel::WeeksTableModel(const ChartsState& state, QObject* parent) : QAbstractTableModel(parent), state_(state)
{
    // The four fonts are built once; data hands back one of them per cell instead of building a
    // font on every call.
    regular_.setPixelSize(15);
    semiBold_ = regular_;
    semiBold_.setWeight(QFont::DemiBold);
    regularItalic_ = regular_;
    regularItalic_.setItalic(true);
    semiBoldItalic_ = semiBold_;
    semiBoldItalic_.setItalic(true);
    // The state has already changed when it says so; the rows are read from it afresh.
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&state, &ChartsState::semanasCambiaron, this, reset);
    connect(&state, &ChartsState::ordenCambio, this, reset);
    connect(&state, &ChartsState::anioAnteriorCambio, this, reset);
    // Choosing a week changes only which row is semi-bold, so it signals FontRole over all cells
    // instead of a reset.
    connect(&state, &ChartsState::seleccionCambio, this, &WeeksTableModel::refreshSelection);
}

void WeeksTableModel::refreshSelection()
{
    // With no rows, index(-1, …) would be invalid, so the signal is skipped.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

int WeeksTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(state_.cuenta());
}

int WeeksTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With n channels there are 4 + 2n columns; two channels give 8.
    return state_.verAnioAnterior() ? 4 + 2 * int(chart_weeks::canalesAnteriores(state_.sumaCanales()).size()) : 4;
}

std::optional<chart_weeks::CifraAnterior> WeeksTableModel::cifraAnterior(const datosGraficas& semana, int column) const
{
    // Columns 4 and 5 map to channel 0, 6 and 7 to channel 1. The caller must pass a column from 4
    // up to columnCount - 1.
    const chart_weeks::CanalAnterior canal = chart_weeks::canalesAnteriores(state_.sumaCanales())[(column - 4) / 2];
    return chart_weeks::cifraAnterior(semana, state_.anioAnterior(semana), canal, state_.enCurso(semana));
}

QVariant WeeksTableModel::data(const QModelIndex& index, int role) const
{
    // This rejects indexes that are invalid or belong to another parent before semanaTabla reads
    // the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const datosGraficas& semana = *state_.semanaTabla(index.row());
    const bool enCurso = state_.enCurso(semana);
    const int column = index.column();
    // Columns 5, 7 and so on are the changes; 4, 6 and so on are last year's values.
    const bool esCambio = column >= 4 && column % 2 == 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // Screen readers get fuller wording than the cell shows: the end date with the notice, and
        // the change spoken.
        const bool dicha = role == Qt::AccessibleTextRole;
        switch (column) {
        case 0:
            return semana.fecha_inicio ? chart_weeks::fechaFormat(*semana.fecha_inicio) : QString();
        case 1: {
            const QString termino = semana.fecha_termino ? chart_weeks::fechaFormat(*semana.fecha_termino) : QString();
            if (!enCurso)
                return termino;
            // Marked on the row itself, in the width of a date: its figures stop today.
            return dicha ? termino + QStringLiteral(", ") + chart_weeks::avisoEnCurso(state_.hoy().date()).toLower()
                         : QStringLiteral("en curso");
        }
        case 2:
            return formats::decimal(semana.valor_app.value_or(0), QStringLiteral("#,###,##0.00"));
        case 3:
            return formats::decimal(semana.valor_tradicional.value_or(0), QStringLiteral("#,###,##0.00"));
        }
        // A week of the first year has nothing to compare with: no figure, rather than a zero.
        if (const auto anterior = cifraAnterior(semana, column)) {
            if (!esCambio)
                return formats::decimal(anterior->valor, QStringLiteral("#,###,##0.00"));
            return dicha ? change_text::spoken(anterior->textoCambio()) : anterior->textoCambio();
        }
        // The display shows an empty cell through the final return, while a screen reader hears a
        // phrase.
        if (dicha)
            return QStringLiteral("Sin año anterior");
        break;
    }
    case Qt::ToolTipRole:
        if (enCurso)
            return chart_weeks::avisoEnCurso(state_.hoy().date());
        break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (column >= 2 ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole: // a part of a week in italics
        if (enCurso)
            return semana.seleccionado ? semiBoldItalic_ : regularItalic_;
        return semana.seleccionado ? semiBold_ : regular_;
    case Qt::ForegroundRole: {
        // "Cambio" in green or red, as on the home screen.
        const auto anterior = esCambio ? cifraAnterior(semana, column) : std::nullopt;
        // The change colours come in a light and a dark variant; a base colour with lightness
        // under 128 picks the dark one. The palette is read on every call.
        const bool dark = QGuiApplication::palette().base().color().lightness() < 128;
        const QColor color
            = anterior && anterior->cambio ? change_text::color(anterior->cambio->trend, dark) : QColor();
        // An invalid colour returns an empty QVariant, so the view falls back to its default text
        // colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    }
    return {};
}

QVariant WeeksTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the current columns get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[4] = {"F. Inicio", "F. Término", "Aplicación", "Tradicional"};
    // corto picks the short title for the header text; tooltips and screen readers get the full
    // one.
    const auto titulo = [&](bool corto) {
        if (section < 4)
            return QString::fromUtf8(titles[section]);
        using namespace chart_weeks;
        const CanalAnterior canal = canalesAnteriores(state_.sumaCanales())[(section - 4) / 2];
        // Even sections from 4 on are last year's value and odd ones are the change, matching
        // esCambio in data.
        if (section % 2 == 0)
            return corto ? tituloAnteriorCorto(canal) : tituloAnterior(canal);
        return corto ? tituloCambioCorto(canal) : tituloCambio(canal);
    };
    switch (role) {
    case Qt::DisplayRole:
        return titulo(true);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return titulo(false);
    case Qt::FontRole: {
        // Header text uses the cells' 15-pixel font in bold.
        QFont bold = regular_;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    }
    return {};
}
