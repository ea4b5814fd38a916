import QtQml

// The column plans of one table, shared by its header row and its rows.
QtObject {
    default property list<ColumnPlan> plans
}
