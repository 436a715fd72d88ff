#pragma once
// Dialogs for tests: records every dialog the window would show and answers
// from a queue, so commands run without a person. An unexpected dialog (an
// empty queue) answers as if the user cancelled or pressed Escape.

#include "dialogs.h"

#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

class ScriptedDialogs final : public ow::Dialogs
{
public:
    struct Shown {
        enum Kind { MESSAGE, OPEN, SAVE, ITEM } kind;
        ow::MessageBoxRequest message;
        ow::FileDialogRequest file;
        ow::ItemDialogRequest item;
    };

    // Answers, consumed in order by the dialog of the matching kind.
    std::deque<QMessageBox::StandardButton> button_answers;
    std::deque<QString> file_answers; // an empty string cancels
    std::deque<std::optional<QString>> item_answers;

    std::vector<Shown> shown;

    QMessageBox::StandardButton message_box(QWidget *, const ow::MessageBoxRequest &request) override
    {
        shown.push_back({Shown::MESSAGE, request, {}, {}});
        if (button_answers.empty())
            return _escape_button(request.buttons);
        const auto answer = button_answers.front();
        button_answers.pop_front();
        return answer;
    }

    QString open_file_name(QWidget *, const ow::FileDialogRequest &request) override
    {
        shown.push_back({Shown::OPEN, {}, request, {}});
        return _next_file();
    }

    QString save_file_name(QWidget *, const ow::FileDialogRequest &request) override
    {
        shown.push_back({Shown::SAVE, {}, request, {}});
        return _next_file();
    }

    std::optional<QString> item(QWidget *, const ow::ItemDialogRequest &request) override
    {
        shown.push_back({Shown::ITEM, {}, {}, request});
        if (item_answers.empty())
            return std::nullopt;
        // Copied out as a QString: GCC's optimiser takes a copy of the whole
        // std::optional<QString> for possibly uninitialised.
        const bool cancelled = !item_answers.front().has_value();
        const QString answer = item_answers.front().value_or(QString());
        item_answers.pop_front();
        if (cancelled)
            return std::nullopt;
        return answer;
    }

    const ow::MessageBoxRequest &last_message() const
    {
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->kind == Shown::MESSAGE)
                return it->message;
        static const ow::MessageBoxRequest none;
        return none;
    }

private:
    // What Escape gives in Qt's box: No, Cancel, or OK for a one-button box.
    static QMessageBox::StandardButton _escape_button(QMessageBox::StandardButtons buttons)
    {
        for (auto button : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
            if (buttons.testFlag(button))
                return button;
        return QMessageBox::NoButton;
    }

    QString _next_file()
    {
        if (file_answers.empty())
            return QString();
        const QString answer = file_answers.front();
        file_answers.pop_front();
        return answer;
    }
};
