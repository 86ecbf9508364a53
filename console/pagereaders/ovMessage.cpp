/*
 * Describes the message reader, whose single row takes the message from a control of the page and
 * not from the marker itself.
 */
#include "console/pagereaders/ovMessage.h"

namespace ov::console {

using namespace Qt::Literals::StringLiterals;
using T = ovMessage;

const MemberTable<ovMessage>& ovMessage::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"ovMessage"_s);
        addResultProperties(t);
        publicVariable(t, u"Message"_s, &T::Message);
        addFindSelected(t);
        return t;
    }();
    return table;
}

const ReaderLayout& ovMessage::layout()
{
    // With no preset, a page that lacks "txtMessage" leaves Message as it was.
    static const ReaderLayout readerLayout{
        {{{u"MessageText"_s, u"ovOptions"_s}, {inputValue(u"txtMessage"_s, u"Message"_s)}}},
        {u"cmdSend"_s, u"cmdCancel"_s, u"SaveAndClose"_s},
    };
    return readerLayout;
}

} // namespace ov::console
