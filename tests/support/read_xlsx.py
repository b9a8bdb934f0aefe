#!/usr/bin/env python3
"""Prints a workbook's sheets as JSON, for the tests to compare: each cell's
value (dates as ISO text), type, number format and boldness, the column
widths, the frozen cell and the page setup."""
import datetime
import json
import sys

import openpyxl


def cell_json(cell):
    value = cell.value
    if isinstance(value, datetime.datetime):
        value = value.date().isoformat()
    return {
        "value": value,
        "type": cell.data_type,
        "format": cell.number_format,
        "bold": bool(cell.font and cell.font.b),
    }


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = [[cell_json(c) for c in row] for row in sheet.iter_rows()]
        widths = {k: v.width for k, v in sheet.column_dimensions.items() if v.width}
        setup = sheet.page_setup
        page = {
            "orientation": setup.orientation,
            "paper": int(setup.paperSize) if setup.paperSize is not None else None,
            "fitToPage": bool(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage),
            # Absent means 1, the file format's default.
            "fitToWidth": 1 if setup.fitToWidth is None else int(setup.fitToWidth),
            "fitToHeight": 1 if setup.fitToHeight is None else int(setup.fitToHeight),
            "titleRows": sheet.print_title_rows,
        }
        sheets.append({"name": sheet.title, "rows": rows, "widths": widths, "freeze": sheet.freeze_panes,
                       "page": page})
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
