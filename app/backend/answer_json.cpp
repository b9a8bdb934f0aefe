#include "answer_json.h"

#include "records/json_read.h"

#include <json_nesting.h>

#include <algorithm>
#include <exception>
#include <vector>

namespace answer_json {
namespace {

constexpr const char* kNotJson = "La respuesta no es JSON válido.";

std::string tooDeep(int maxDepth)
{
    return "La respuesta anida más de " + std::to_string(maxDepth) + " niveles";
}

using ordered_json = nlohmann::ordered_json;

std::string notAnObject(const char* type)
{
    return std::string("La respuesta debe ser un objeto JSON, pero es ") + type;
}

std::string missingKey(const char* key)
{
    return std::string("La respuesta no contiene \"") + key + "\"";
}

std::string notAnArray(const char* key, const char* type)
{
    return std::string("\"") + key + "\" debe ser un arreglo, pero es " + type;
}

const char* typeName(ordered_json::value_t type)
{
    return json_read::typeName(ordered_json(type));
}

// The SAX side of forEachElement. level_ counts the open containers: the top object is
// level 1, the answer array level 2, its elements level 3. Only the element being read is
// built as a document, and of it only the kept members; every other value is passed over.
class ElementReader {
public:
    using Each = std::function<void(const ordered_json&, std::size_t)>;

    ElementReader(const char* key, std::span<const std::string_view> kept, const std::function<void()>& began,
                  const Each& each, const std::function<bool()>& canceled, int maxDepth)
        : key_(key), kept_(kept), began_(began), each_(each), canceled_(canceled), maxDepth_(maxDepth)
    {
    }

    bool null() { return scalar(ordered_json(nullptr)); }
    bool boolean(bool value) { return scalar(ordered_json(value)); }
    bool number_integer(ordered_json::number_integer_t value) { return scalar(ordered_json(value)); }
    bool number_unsigned(ordered_json::number_unsigned_t value) { return scalar(ordered_json(value)); }
    bool number_float(ordered_json::number_float_t value, const ordered_json::string_t&)
    {
        return scalar(ordered_json(value));
    }
    bool string(ordered_json::string_t& value) { return scalar(ordered_json(std::move(value))); }
    bool binary(ordered_json::binary_t& value) { return scalar(ordered_json(std::move(value))); }
    bool start_object(std::size_t) { return open(ordered_json::value_t::object); }
    bool start_array(std::size_t) { return open(ordered_json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(ordered_json::string_t& name)
    {
        if (!goOn())
            return false;
        if (skippingFrom_ > 0)
            return true;
        if (!building_.empty()) {
            skipNext_ = std::find(kept_.begin(), kept_.end(), name) == kept_.end();
            if (!skipNext_)
                pendingKey_ = std::move(name);
        } else if (level_ == 1) {
            answerNext_ = name == key_;
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        syntax_ = error.what();
        return false;
    }

    // The outcome once the parser has stopped.
    bool finish() const
    {
        if (canceledSeen_)
            return false;
        if (tooDeep_)
            throw AnswerError(tooDeep(maxDepth_));
        if (!syntax_.empty())
            throw AnswerError(kNotJson, syntax_);
        if (!topError_.empty())
            throw AnswerError(topError_);
        if (!found_)
            throw AnswerError(missingKey(key_));
        if (!valueError_.empty())
            throw AnswerError(valueError_);
        if (failure_)
            std::rethrow_exception(failure_);
        return true;
    }

private:
    // Whether to read on: canceled() is asked every few thousand values, so that an element
    // of any size stops soon, at a small cost per value.
    bool goOn()
    {
        if (++values_ % 4096 != 0 || !canceled_ || !canceled_())
            return true;
        canceledSeen_ = true;
        return false;
    }

    // The value of a member that is not kept: true when it is to be passed over.
    bool skipped()
    {
        if (skippingFrom_ > 0)
            return true;
        const bool skip = skipNext_;
        skipNext_ = false;
        return skip;
    }

    bool scalar(ordered_json value)
    {
        if (!goOn())
            return false;
        if (!building_.empty()) {
            if (!skipped())
                insert(std::move(value));
        } else if (level_ == 0) {
            topError_ = notAnObject(json_read::typeName(value));
        } else if (level_ == 1 && answerNext_) {
            beginOccurrence();
            valueError_ = notAnArray(key_, json_read::typeName(value));
        } else if (level_ == 2 && inAnswer_) {
            return deliver(value);
        }
        return true;
    }

    bool open(ordered_json::value_t type)
    {
        if (++level_ > maxDepth_) {
            tooDeep_ = true; // a hostile answer must not grow the element without end
            return false;
        }
        if (!goOn())
            return false;
        if (!building_.empty()) {
            if (skipped()) {
                if (skippingFrom_ == 0)
                    skippingFrom_ = level_;
                return true;
            }
            building_.push_back(insert(ordered_json(type)));
        } else if (level_ == 1) {
            if (type != ordered_json::value_t::object)
                topError_ = notAnObject(typeName(type));
        } else if (level_ == 2 && answerNext_) {
            beginOccurrence();
            if (type == ordered_json::value_t::array)
                inAnswer_ = true;
            else
                valueError_ = notAnArray(key_, typeName(type));
        } else if (level_ == 3 && inAnswer_) {
            element_ = ordered_json(type);
            building_.push_back(&element_);
        }
        return true;
    }

    bool close()
    {
        if (!goOn())
            return false;
        if (skippingFrom_ > 0) {
            if (level_-- == skippingFrom_)
                skippingFrom_ = 0;
            return true;
        }
        --level_;
        if (!building_.empty()) {
            building_.pop_back();
            return building_.empty() ? deliver(element_) : true;
        }
        if (level_ == 1)
            inAnswer_ = false;
        return true;
    }

    // Where a value inside the element goes; duplicate keys keep the last value, as a parsed
    // document does. Finding the key costs little: only kept members are there.
    ordered_json* insert(ordered_json value)
    {
        ordered_json& parent = *building_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        ordered_json& slot = parent[pendingKey_];
        slot = std::move(value);
        return &slot;
    }

    // The answer key again: its last value is the one that counts.
    void beginOccurrence()
    {
        answerNext_ = false;
        found_ = true;
        inAnswer_ = false;
        valueError_.clear();
        failure_ = nullptr;
        index_ = 0;
        began_();
    }

    bool deliver(const ordered_json& element)
    {
        if (canceled_ && canceled_()) {
            canceledSeen_ = true;
            return false;
        }
        const std::size_t index = index_++;
        if (!failure_) {
            try {
                each_(element, index);
            } catch (...) {
                failure_ = std::current_exception(); // reported once the whole text proved to be JSON
            }
        }
        return true;
    }

    const char* key_;
    const std::span<const std::string_view> kept_;
    const std::function<void()>& began_;
    const Each& each_;
    const std::function<bool()>& canceled_;
    const int maxDepth_;

    int level_ = 0;
    bool answerNext_ = false;
    bool inAnswer_ = false;
    bool found_ = false;
    bool tooDeep_ = false;
    bool canceledSeen_ = false;
    bool skipNext_ = false;  // the next value belongs to a member that is not kept
    int skippingFrom_ = 0;   // the level of the container being passed over, or 0
    std::size_t values_ = 0; // counts the values read, to ask canceled() now and then
    std::size_t index_ = 0;
    ordered_json element_;
    std::vector<ordered_json*> building_;
    ordered_json::string_t pendingKey_;
    std::string syntax_;
    std::string topError_;
    std::string valueError_;
    std::exception_ptr failure_;
};

} // namespace

nlohmann::ordered_json parseJson(const std::string& text, int maxDepth)
{
    // A bound on nesting keeps a hostile answer from growing the parser's stack without end.
    if (json_nesting::fault(text, maxDepth) == json_nesting::Fault::TooDeep)
        throw AnswerError(tooDeep(maxDepth));
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw AnswerError(kNotJson, error.what());
    }
}

const ordered_json& answerArray(const ordered_json& answer, const char* key)
{
    if (!answer.is_object())
        throw AnswerError(notAnObject(json_read::typeName(answer)));
    const ordered_json* array = json_read::member(answer, key);
    if (!array)
        throw AnswerError(missingKey(key));
    if (!array->is_array())
        throw AnswerError(notAnArray(key, json_read::typeName(*array)));
    return *array;
}

bool forEachElement(std::string_view text, const char* key, std::span<const std::string_view> kept,
                    const std::function<void()>& began,
                    const std::function<void(const ordered_json&, std::size_t)>& each,
                    const std::function<bool()>& canceled, int maxDepth)
{
    ElementReader reader(key, kept, began, each, canceled, maxDepth);
    ordered_json::sax_parse(text.begin(), text.end(), &reader);
    return reader.finish();
}

} // namespace answer_json
