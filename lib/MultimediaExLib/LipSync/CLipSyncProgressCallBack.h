#pragma once

// Progress and cancel of the lip-sync computation, implemented by the user
// interface's progress window.
class CLipSyncProgressCallBack
{
public:
    virtual ~CLipSyncProgressCallBack() { }
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // How many blocks will be analysed in all.
    virtual void SetBuffNumber(int count) = 0;
    // A new block starts and takes `steps` steps.
    virtual void SetMax(int steps) = 0;
    // `step` steps of the current block are done; false asks to cancel.
    virtual bool StepTo(int step) = 0;
};

// Shows nothing and never cancels: for computations nobody watches.
class CLipSyncQuietProgress final : public CLipSyncProgressCallBack
{
public:
    void Show() override { }
    void Hide() override { }
    void SetBuffNumber(int) override { }
    void SetMax(int) override { }
    bool StepTo(int) override { return true; }
};
