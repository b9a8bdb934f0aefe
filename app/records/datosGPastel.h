#pragma once

#include <QString>

#include <optional>

// One slice of the week's pie chart: "Tradicional" or "Aplicación".
struct datosGPastel {
    datosGPastel(std::optional<QString> canal, std::optional<double> valor) : canal(std::move(canal)), valor(valor) { }

    std::optional<QString> canal;
    std::optional<double> valor;
};
