/*
 * Compiles a user's filter text into an SQL condition for a table schema. A scanner keeps one
 * token of lookahead in m_token, and a recursive descent parser works through OR, AND, NOT and
 * single comparisons, building parenthesised SQL text. Literal values never enter the SQL: each
 * one becomes a ? placeholder whose value is added to the condition's parameters, and every field
 * used is recorded once. Any error throws TKVDbError with InvalidFilter and a German message that
 * quotes the whole filter and names the position.
 */
#include "core/db/KVFilter.h"

#include "core/KVDate.h"
#include "core/db/KVDbError.h"
#include "core/db/KVTableSchema.h"

#include <QDate>

#include <algorithm>

namespace {

// End marks the end of the text and is also the kind of a token not yet scanned.
enum class TokenKind { Word, Text, Number, Operator, Open, Close, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text; // the word, the unquoted text, the number or the operator
    int position = 0; // 1-based, for messages
};

// One side of a comparison: a stored field (by schema index), a text, a number as scanned, or
// True/False in flag.
struct Operand
{
    enum Kind { Field, Text, Number, Boolean } kind = Text;
    // The schema index for Field; -1 for the other kinds.
    int field = -1;
    QString text;
    bool flag = false;
    int position = 0;
};

class FilterCompiler
{
public:
    FilterCompiler(const QString &text, const TKVTableSchema &schema)
        : m_text(text)
        , m_schema(schema)
    {
    }

    // A blank text gives an empty condition. Otherwise the first advance primes the lookahead, and
    // anything left after the top expression fails; for example "Name = 'x' )" fails on ")" at
    // position 12.
    TKVCondition compile()
    {
        if (m_text.trimmed().isEmpty())
            return {};
        advance();
        m_result.sql = orExpression();
        if (m_token.kind != TokenKind::End)
            fail(QStringLiteral("unerwartetes »%1« an Stelle %2").arg(m_token.text, QString::number(m_token.position)));
        return m_result;
    }

private:
    [[noreturn]] void fail(const QString &detail) const
    {
        throw TKVDbError(TKVDbErrorCode::InvalidFilter,
                         QStringLiteral("Ungültiger Filter »%1«: %2.").arg(m_text, detail));
    }

    // --- scanner ---

    void advance()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        // The position is taken after the whitespace is skipped, so it points at the token's first
        // character.
        m_token = Token{TokenKind::End, QString(), int(m_pos) + 1};
        if (m_pos >= m_text.size())
            return;
        const QChar ch = m_text[m_pos];
        if (ch == QLatin1Char('(') || ch == QLatin1Char(')')) {
            m_token.kind = ch == QLatin1Char('(') ? TokenKind::Open : TokenKind::Close;
            m_token.text = ch;
            ++m_pos;
        } else if (ch == QLatin1Char('\'')) {
            scanText();
        } else if (ch == QLatin1Char('=') || ch == QLatin1Char('<') || ch == QLatin1Char('>')) {
            scanOperator();
        } else if (ch.isDigit() || ((ch == QLatin1Char('-') || ch == QLatin1Char('.')) && nextIsDigit())) {
            scanNumber();
        } else if (ch.isLetter() || ch == QLatin1Char('_')) {
            // Words start with a letter or underscore and may go on with letters, digits and
            // underscores; QChar::isLetter also accepts non-ASCII letters such as umlauts.
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            m_token.kind = TokenKind::Word;
            m_token.text = m_text.mid(start, m_pos - start);
        } else {
            fail(QStringLiteral("unerwartetes Zeichen »%1« an Stelle %2").arg(QString(ch), QString::number(m_pos + 1)));
        }
    }

    // True for "-5", ".5" and "-.5", false for "-x". It is called only while m_pos points at a
    // character.
    bool nextIsDigit() const
    {
        qsizetype next = m_pos + 1;
        if (m_text[m_pos] == QLatin1Char('-') && next < m_text.size() && m_text[next] == QLatin1Char('.'))
            ++next;
        return next < m_text.size() && m_text[next].isDigit();
    }

    // A doubled quote inside the text stands for one quote, so 'a''b' gives a'b. A missing closing
    // quote fails with the position where the text started.
    void scanText()
    {
        QString value;
        for (++m_pos;; ++m_pos) {
            if (m_pos >= m_text.size())
                fail(QStringLiteral("Text ab Stelle %1 ohne schließendes Hochkomma").arg(m_token.position));
            if (m_text[m_pos] == QLatin1Char('\'')) {
                if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    ++m_pos;
                    continue;
                }
                ++m_pos;
                break;
            }
            value += m_text[m_pos];
        }
        m_token.kind = TokenKind::Text;
        m_token.text = value;
    }

    // Scans =, <, >, <=, >= and <>. An "=" never takes a second character, so "==" becomes two
    // tokens, and the second one then fails where an operand is expected.
    void scanOperator()
    {
        const QChar first = m_text[m_pos++];
        QString op(first);
        if (first != QLatin1Char('=') && m_pos < m_text.size()) {
            const QChar second = m_text[m_pos];
            if (second == QLatin1Char('=') || (first == QLatin1Char('<') && second == QLatin1Char('>'))) {
                op += second;
                ++m_pos;
            }
        }
        m_token.kind = TokenKind::Operator;
        m_token.text = op;
    }

    // An optional minus, then digits with at most one point. There is no exponent, so 1e5 scans as
    // the number 1 followed by the word e5.
    void scanNumber()
    {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == QLatin1Char('-'))
            ++m_pos;
        bool point = false;
        while (m_pos < m_text.size()
               && (m_text[m_pos].isDigit() || (m_text[m_pos] == QLatin1Char('.') && !point))) {
            point = point || m_text[m_pos] == QLatin1Char('.');
            ++m_pos;
        }
        m_token.kind = TokenKind::Number;
        m_token.text = m_text.mid(start, m_pos - start);
    }

    // Compares case-insensitively and only for words, so a quoted 'AND' stays text.
    bool isKeyword(const char *keyword) const
    {
        return m_token.kind == TokenKind::Word
               && m_token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }

    // --- parser ---

    QString orExpression()
    {
        // OR binds loosest and groups from the left. Each step is wrapped in parentheses, so "a=1
        // OR b=2 AND c=3" becomes (A OR (B AND C)).
        QString sql = andExpression();
        while (isKeyword("OR")) {
            advance();
            sql = QStringLiteral("(%1 OR %2)").arg(sql, andExpression());
        }
        return sql;
    }

    QString andExpression()
    {
        QString sql = notExpression();
        while (isKeyword("AND")) {
            advance();
            sql = QStringLiteral("(%1 AND %2)").arg(sql, notExpression());
        }
        return sql;
    }

    QString notExpression()
    {
        // The recursion lets NOT repeat, as in NOT NOT x.
        if (isKeyword("NOT")) {
            advance();
            return QStringLiteral("(NOT %1)").arg(notExpression());
        }
        return primary();
    }

    QString primary()
    {
        if (m_token.kind == TokenKind::Open) {
            // The position of the opening parenthesis is kept for the message when it is never
            // closed.
            const int open = m_token.position;
            advance();
            const QString sql = orExpression();
            if (m_token.kind != TokenKind::Close)
                fail(QStringLiteral("die Klammer an Stelle %1 wird nicht geschlossen").arg(open));
            advance();
            return sql;
        }
        const Operand left = operand();
        if (m_token.kind != TokenKind::Operator) {
            // A condition of its own: True or False.
            if (left.kind == Operand::Boolean)
                return left.flag ? QStringLiteral("(1 = 1)") : QStringLiteral("(1 = 0)");
            // A field or value with no operator after it, such as "Name" alone, fails.
            fail(describeMissingOperator());
        }
        const QString op = m_token.text;
        advance();
        const Operand right = operand();
        return comparison(left, op, right);
    }

    QString describeMissingOperator() const
    {
        if (m_token.kind == TokenKind::End)
            return QStringLiteral("Vergleich erwartet, aber der Filter endet");
        return QStringLiteral("Vergleich erwartet an Stelle %1 (»%2«)").arg(QString::number(m_token.position), m_token.text);
    }

    // Takes exactly one token. For a field it uses the schema's own spelling of the name, and only
    // stored fields are accepted.
    Operand operand()
    {
        Operand result;
        result.position = m_token.position;
        switch (m_token.kind) {
        case TokenKind::Text:
            result.kind = Operand::Text;
            result.text = m_token.text;
            break;
        case TokenKind::Number:
            result.kind = Operand::Number;
            result.text = m_token.text;
            break;
        case TokenKind::Word:
            if (isKeyword("TRUE") || isKeyword("FALSE")) {
                result.kind = Operand::Boolean;
                result.flag = isKeyword("TRUE");
            } else if (isKeyword("AND") || isKeyword("OR") || isKeyword("NOT")) {
                fail(QStringLiteral("Feld oder Wert erwartet an Stelle %1 (»%2«)").arg(QString::number(m_token.position), m_token.text));
            } else {
                result.kind = Operand::Field;
                result.field = m_schema.FieldIndex(m_token.text);
                if (result.field < 0 || !m_schema.IsStored(result.field))
                    fail(QStringLiteral("unbekanntes Feld »%1«").arg(m_token.text));
                result.text = m_schema.Field(result.field).name;
                // Each field index is recorded once, in the order it is first used.
                if (std::find(m_result.fields.begin(), m_result.fields.end(), result.field) == m_result.fields.end())
                    m_result.fields.push_back(result.field);
            }
            break;
        case TokenKind::End:
            // fail never returns, so this case cannot fall through to default.
            fail(QStringLiteral("Feld oder Wert erwartet, aber der Filter endet"));
        default:
            fail(QStringLiteral("Feld oder Wert erwartet an Stelle %1 (»%2«)").arg(QString::number(m_token.position), m_token.text));
        }
        advance();
        return result;
    }

    // --- code ---

    // The field that gives a comparison its kind: the left one, else the right one.
    static const Operand *fieldOf(const Operand &left, const Operand &right)
    {
        if (left.kind == Operand::Field)
            return &left;
        return right.kind == Operand::Field ? &right : nullptr;
    }

    enum class Domain { Text, Boolean, Value };

    // Text and Memo compare as text, Boolean as a truth value; all other types (numbers, dates,
    // times) fall into Value.
    static Domain domainOf(const TKVFieldDef &def)
    {
        if (def.IsText())
            return Domain::Text;
        return def.type == TKVFieldType::Boolean ? Domain::Boolean : Domain::Value;
    }

    QString comparison(const Operand &left, const QString &op, const Operand &right)
    {
        const Operand *field = fieldOf(left, right);
        // With no field on either side, both values are bound and compared as they are; for
        // example "1 = 1" gives IFNULL(? = ?, 1 = 0) with two parameters.
        if (!field)
            return QStringLiteral("IFNULL(%1 %2 %3, 1 = 0)").arg(bindPlain(left), op, bindPlain(right));

        const TKVFieldDef &def = m_schema.Field(field->field);
        const Domain domain = domainOf(def);
        const Operand &other = field == &left ? right : left;
        // Two fields must share a domain. Integer against Date is allowed because both are Value,
        // but Text against Boolean fails.
        if (other.kind == Operand::Field && domainOf(m_schema.Field(other.field)) != domain)
            fail(QStringLiteral("die Felder »%1« und »%2« lassen sich nicht vergleichen").arg(left.text, right.text));
        // Only "=" and "<>" have a meaning against an empty text, which becomes IS NULL or IS NOT
        // NULL.
        if (domain == Domain::Value && other.kind == Operand::Text && other.text.isEmpty()) {
            // Numbers, dates, times: an empty text stands for NULL.
            if (op == QLatin1String("="))
                return QStringLiteral("(%1 IS NULL)").arg(QuoteIdentifier(def.name));
            if (op == QLatin1String("<>"))
                return QStringLiteral("(%1 IS NOT NULL)").arg(QuoteIdentifier(def.name));
            fail(QStringLiteral("der leere Text lässt sich mit dem Feld »%1« nur auf = oder <> vergleichen").arg(def.name));
        }
        // For a Text field Name, "Name = 'x'" gives (IFNULL("Name", '') = ?) with x as the
        // parameter.
        const QString sql = QStringLiteral("%1 %2 %3").arg(side(left, def, domain), op, side(right, def, domain));
        // Text and boolean sides are never NULL; a NULL value makes the comparison false.
        // Truth values are comparisons, which both engines take as conditions.
        return domain == Domain::Value ? QStringLiteral("IFNULL(%1, 1 = 0)").arg(sql) : QStringLiteral("(%1)").arg(sql);
    }

    // Adds the value to the condition's parameters and returns its placeholder.
    QString bind(const QVariant &value)
    {
        m_result.params << value;
        return QStringLiteral("?");
    }

    QString bindPlain(const Operand &operand)
    {
        switch (operand.kind) {
        case Operand::Number:
            return bind(number(operand));
        case Operand::Boolean:
            return bind(qlonglong(operand.flag ? 1 : 0));
        default:
            return bind(operand.text);
        }
    }

    // "12" gives the integer 12; "1.5" does not parse as an integer, so it gives the double 1.5;
    // "-.5" gives -0.5.
    QVariant number(const Operand &operand) const
    {
        bool whole = false;
        const qlonglong value = operand.text.toLongLong(&whole);
        return whole ? QVariant(value) : QVariant(operand.text.toDouble());
    }

    // One side of a comparison of the field def's kind.
    QString side(const Operand &operand, const TKVFieldDef &def, Domain domain)
    {
        if (operand.kind == Operand::Field)
            return m_schema.Field(operand.field).ComparableSql();
        switch (domain) {
        case Domain::Text:
            if (operand.kind == Operand::Boolean)
                fail(mismatch(operand, def));
            return bind(operand.text);
        case Domain::Boolean:
            if (operand.kind == Operand::Text)
                fail(mismatch(operand, def));
            return bind(qlonglong(operand.kind == Operand::Boolean ? operand.flag : number(operand).toDouble() != 0));
        case Domain::Value:
            break;
        }
        if (operand.kind == Operand::Number)
            return bind(number(operand));
        if (operand.kind == Operand::Boolean)
            fail(mismatch(operand, def));
        // A date must be ISO text (YYYY-MM-DD) and is bound as its day number.
        if (def.type == TKVFieldType::Date) {
            const QDate date = QDate::fromString(operand.text, Qt::ISODate);
            if (!date.isValid())
                fail(mismatch(operand, def));
            return bind(qlonglong(DateFromQDate(date)));
        }
        // Other Value fields accept text that parses as a number, such as '0.5' for a time.
        bool ok = false;
        const double value = operand.text.toDouble(&ok);
        if (!ok)
            fail(mismatch(operand, def));
        return bind(value);
    }

    static QString mismatch(const Operand &operand, const TKVFieldDef &def)
    {
        const QString value = operand.kind == Operand::Boolean ? (operand.flag ? QStringLiteral("True") : QStringLiteral("False"))
                                                               : operand.text;
        return QStringLiteral("der Wert »%1« an Stelle %2 passt nicht zum Feld »%3«").arg(value, QString::number(operand.position), def.name);
    }

    const QString &m_text;
    const TKVTableSchema &m_schema;
    qsizetype m_pos = 0;
    Token m_token;
    TKVCondition m_result;
};

} // namespace

TKVCondition CompileFilter(const QString &text, const TKVTableSchema &schema)
{
    return FilterCompiler(text, schema).compile();
}

// Doubles inner quotes, so a'b becomes 'a''b'; scanText reads this back to the same value.
QString QuotedFilterText(const QString &value)
{
    QString text = value;
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
