#include "weeks_table_model.h"

#include "base/formats.h"
#include "chart_weeks.h"
#include "charts_state.h"

#include <QGuiApplication>
#include <QPalette>

WeeksTableModel::WeeksTableModel(const ChartsState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state)
{
    regular_.setPixelSize(15);
    semiBold_ = regular_;
    semiBold_.setWeight(QFont::DemiBold);
    // The state has already changed when it says so; the rows are read from it afresh.
    const auto reset = [this] {
        beginResetModel();
        endResetModel();
    };
    connect(&state, &ChartsState::semanasCambiaron, this, reset);
    connect(&state, &ChartsState::ordenCambio, this, reset);
    connect(&state, &ChartsState::anioAnteriorCambio, this, reset);
    connect(&state, &ChartsState::seleccionCambio, this, &WeeksTableModel::refreshSelection);
}

void WeeksTableModel::refreshSelection()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::FontRole});
}

int WeeksTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(state_.cuenta());
}

int WeeksTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : state_.verAnioAnterior() ? 6 : 4;
}

QVariant WeeksTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const datosGraficas& semana = *state_.semanaTabla(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case 0: return semana.fecha_inicio ? chart_weeks::fechaFormat(*semana.fecha_inicio) : QString();
        case 1: return semana.fecha_termino ? chart_weeks::fechaFormat(*semana.fecha_termino) : QString();
        case 2: return formats::decimal(semana.valor_app.value_or(0), QStringLiteral("#,###,##0.00"));
        case 3: return formats::decimal(semana.valor_tradicional.value_or(0), QStringLiteral("#,###,##0.00"));
        }
        // A week of the first year has nothing to compare with: no figure, rather than a zero.
        if (const auto anterior = chart_weeks::totalAnterior(semana, state_.anioAnterior(semana)))
            return index.column() == 4 ? formats::decimal(anterior->total, QStringLiteral("#,###,##0.00"))
                                       : anterior->cambio.text;
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("Sin año anterior");
        break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (index.column() >= 2 ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        return semana.seleccionado ? semiBold_ : regular_;
    case Qt::ForegroundRole: {
        // "Cambio" in green or red, as on the home screen.
        const auto anterior =
            index.column() == 5 ? chart_weeks::totalAnterior(semana, state_.anioAnterior(semana)) : std::nullopt;
        const bool dark = QGuiApplication::palette().base().color().lightness() < 128;
        const QColor color = anterior ? change_text::color(anterior->cambio.trend, dark) : QColor();
        return color.isValid() ? QVariant(color) : QVariant();
    }
    }
    return {};
}

QVariant WeeksTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* titles[6] = {"F. Inicio", "F. Término", "Aplicación", "Tradicional", "Año anterior", "Cambio"};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromUtf8(titles[section]);
    case Qt::FontRole: {
        QFont bold = regular_;
        bold.setBold(true);
        return bold;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    }
    return {};
}
