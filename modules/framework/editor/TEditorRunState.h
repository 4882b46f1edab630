// What the worklist page asks of the window that runs worklists: whether one runs, the container being
// acquired and the library's next one. The device form answers from its engine; tests script it.
#pragma once

class IEditorRunState
{
public:
    virtual ~IEditorRunState() = default;

    virtual bool WorklistRunning() const = 0;
    // The program-wide current container: row 0 a tube (column its place), row -1 none.
    virtual int CurrentRow() const = 0;
    virtual int CurrentColumn() const = 0;
    // The library's GetNextContainer: -2 when none is left; row and column as the library leaves them.
    virtual int GetNextContainer(int& row, int& column) = 0;
};
