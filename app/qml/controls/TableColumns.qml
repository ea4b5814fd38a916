import QtQml

// The column specs of one table, shared by its header row and its rows.
QtObject {
    default property list<ColumnSpec> specs
}
