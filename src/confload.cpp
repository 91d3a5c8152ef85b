/*
** Reading ATS.cfg into the option store.
**
** The file lies beside the library, under the library's own name with "cfg"
** for its last three characters. It is read one byte per read request; lines
** end at a line feed (a carriage return is an ordinary character), and the
** first line with no character at all ends the reading. A line belongs to the
** first key, in index order, that agrees with it over the shorter of the two
** lengths; its values follow the key as digits, "-" and ",", and any other
** character ends them.
*/
#include "confload.h"

#include "platform.h"

#include <cstdint>
#include <new>

/* Room for the library's path, terminator included, as the host's module calls give it. */
static const int PATH_ROOM = 272;
/* The line buffer; one line stores at most LINE_READ - 1 characters. */
static const int LINE_BUFFER = 1024;
static const int LINE_READ = CONFIG_LINE_LONGEST + 1;

const OptionKeyDef commands[OPTION_COUNT] = {
#define FOOTPLATE_KEY_DEF(name, text, def) {text, def},
    FOOTPLATE_OPTION_KEYS(FOOTPLATE_KEY_DEF)
#undef FOOTPLATE_KEY_DEF
};

/* Every key holds its default from the start, so that an event before the
   first initialisation finds nothing fitted (-1) rather than element 0. */
OptionNode gOpts[OPTION_COUNT] = {
#define FOOTPLATE_KEY_HEAD(name, text, def) {def, nullptr},
    FOOTPLATE_OPTION_KEYS(FOOTPLATE_KEY_HEAD)
#undef FOOTPLATE_KEY_HEAD
};

/* True once SetDefaults has run: every link is empty or points at a node LoadConfig made. */
static bool pointersNullified = false;

const ConfigObserver* gConfigObserver = nullptr;

/* Bytes delivered by the last one-byte read (0 or 1). */
static int32_t stdio_imitation_temp = 0;

namespace {

/* Reads one line from an open file into buffer and returns the number of
   characters stored: up to the line feed (consumed, not stored), the end of
   the file, or size - 1 characters. */
int fgets(PlatformFile file, char* buffer, int size)
{
    int stored = 0;
    while (stored < size - 1) {
        unsigned char byte = 0;
        stdio_imitation_temp = PlatformReadByte(file, &byte);
        if (stdio_imitation_temp == 0 || byte == '\n')
            break;
        buffer[stored++] = static_cast<char>(byte);
    }
    buffer[stored] = '\0';
    return stored;
}

int TextLength(const char* s)
{
    int n = 0;
    while (s[n] != '\0')
        ++n;
    return n;
}

/* The first key that agrees with the line over the shorter length, or -1. */
int MatchKey(const char* line, int lineLength)
{
    for (int k = 0; k < OPTION_COUNT; ++k) {
        const char* key = commands[k].text;
        int keyLength = TextLength(key);
        int n = lineLength < keyLength ? lineLength : keyLength;
        int i = 0;
        while (i < n && line[i] == key[i])
            ++i;
        if (i == n)
            return k;
    }
    return -1;
}

/* A value's magnitude saturates here, so that a negated one still fits in 32 bits. */
const int64_t MAGNITUDE_LIMIT = int64_t(INT32_MAX) + 1;

int32_t FinishValue(int64_t magnitude, bool negative)
{
    if (negative)
        return static_cast<int32_t>(-magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

/* Releases the nodes behind one head, the last node first. */
void ReleaseList(OptionNode* head)
{
    while (head->next != nullptr) {
        OptionNode* before = head;
        while (before->next->next != nullptr)
            before = before->next;
        delete before->next;
        before->next = nullptr;
    }
}

/* Tells the observer, if any, of one value stored from line[from, end). */
void TellValue(int index, int32_t value, const char* line, const char* from, const char* end)
{
    if (gConfigObserver != nullptr)
        gConfigObserver->value(gConfigObserver->context, index, value,
                               static_cast<int>(from - line), static_cast<int>(end - line));
}

/* Stores the values that follow a key on its line (text, inside line), starting at the head. */
void ReadValues(OptionNode* head, const char* line, const char* text)
{
    ReleaseList(head);          /* a later line with the same key replaces all its values */
    head->value = 0;
    head->next = nullptr;
    OptionNode* current = head;
    int64_t magnitude = 0;
    bool negative = false;
    int index = 0;
    const char* from = text;
    const char* c = text;
    for (; *c != '\0'; ++c) {
        if (*c >= '0' && *c <= '9') {
            magnitude = magnitude * 10 + (*c - '0');
            if (magnitude > MAGNITUDE_LIMIT)
                magnitude = MAGNITUDE_LIMIT;
        } else if (*c == '-') {
            negative = true;
        } else if (*c == ',') {
            current->value = FinishValue(magnitude, negative);
            TellValue(index++, current->value, line, from, c);
            OptionNode* node = new (std::nothrow) OptionNode{0, nullptr};
            if (node == nullptr)
                return;         /* the key keeps the values read so far */
            current->next = node;
            current = node;
            magnitude = 0;
            negative = false;
            from = c + 1;
        } else {
            break;
        }
    }
    current->value = FinishValue(magnitude, negative);
    TellValue(index, current->value, line, from, c);
}

} // namespace

void SetDefaults()
{
    for (int k = 0; k < OPTION_COUNT; ++k)
        gOpts[k].next = nullptr;
    pointersNullified = true;
    for (int k = 0; k < OPTION_COUNT; ++k)
        gOpts[k].value = commands[k].defaultValue;
}

void ScrapConfig()
{
    if (!pointersNullified)
        return;
    for (int k = 0; k < OPTION_COUNT; ++k)
        ReleaseList(&gOpts[k]);
}

void LoadConfig()
{
    PathChar* path = new (std::nothrow) PathChar[PATH_ROOM + 1];
    if (path == nullptr)
        return;
    path[0] = 0;
    int length = PlatformModulePath(path, PATH_ROOM);
    if (length <= 2 || length >= PATH_ROOM) {
        delete[] path;
        return;
    }
    path[length - 3] = 'c';
    path[length - 2] = 'f';
    path[length - 1] = 'g';
    PlatformFile file = PlatformOpenRead(path);
    delete[] path;
    if (file == PLATFORM_NO_FILE)
        return;

    ReadConfigFile(file);
    PlatformClose(file);
}

void ReadConfigFile(PlatformFile file)
{
    char* line = new (std::nothrow) char[LINE_BUFFER];
    if (line == nullptr)
        return;
    int stored;
    while ((stored = fgets(file, line, LINE_READ)) > 0) {
        if (gConfigObserver != nullptr)
            gConfigObserver->line(gConfigObserver->context, line, stored);
        if (line[0] == ';')
            continue;
        int lineLength = TextLength(line);
        int k = MatchKey(line, lineLength);
        if (k < 0)
            continue;
        if (gConfigObserver != nullptr)
            gConfigObserver->key(gConfigObserver->context, k);
        int keyLength = TextLength(commands[k].text);
        ReadValues(&gOpts[k], line, keyLength < lineLength ? line + keyLength : line + lineLength);
    }
    delete[] line;
}

int OptCount(OptionKey k)
{
    int n = 1;
    for (const OptionNode* node = gOpts[k].next; node != nullptr; node = node->next)
        ++n;
    return n;
}

bool OptHas(OptionKey k, int n)
{
    const OptionNode* node = &gOpts[k];
    for (int i = 1; i < n; ++i) {
        node = node->next;
        if (node == nullptr)
            return false;
    }
    return n >= 1;
}

int32_t OptEntry(OptionKey k, int i)
{
    const OptionNode* node = &gOpts[k];
    for (; i > 0 && node->next != nullptr; --i)
        node = node->next;
    return node->value;
}
