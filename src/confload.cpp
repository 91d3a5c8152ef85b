/*
** Reading ATS.cfg into the option store.
**
** The file lies beside the library, under the library's own name with "cfg"
** for its last three characters. It is read in blocks of FILE_BLOCK bytes,
** and the lines are taken from the block one byte at a time: a line ends at a
** line feed (a carriage return is an ordinary character), and the first line
** with no character at all ends the reading. A line belongs to the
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
/* Bytes asked of the operating system with one read request. */
static const int FILE_BLOCK = 4096;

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

/* Bytes delivered by the last byte taken from the file (0 or 1). */
static int32_t stdio_imitation_temp = 0;

namespace {

/* An open file, or a text in memory, and the block last taken from it.
   Invariant: bytes next .. end - 1 of block are the next unread bytes; once a
   read has delivered nothing (the end, or an error part-way) ended is set and
   the source is not read again. */
struct FileBlocks {
    PlatformFile  file;
    const char*   text;        /* the text still unread, when reading from memory; else null */
    long          textLeft;    /* its length */
    int           next;
    int           end;
    bool          ended;
    unsigned char block[FILE_BLOCK];
};

/* Fills the block from the file or the text; returns the bytes delivered, 0 at the end. */
int ReadBlock(FileBlocks& in)
{
    if (in.text == nullptr)
        return PlatformRead(in.file, in.block, FILE_BLOCK);
    int n = in.textLeft < FILE_BLOCK ? static_cast<int>(in.textLeft) : FILE_BLOCK;
    for (int i = 0; i < n; ++i)
        in.block[i] = static_cast<unsigned char>(in.text[i]);
    in.text += n;
    in.textLeft -= n;
    return n;
}

/* Takes the next byte; returns 1, or 0 at the end. */
int TakeByte(FileBlocks& in, unsigned char* byte)
{
    if (in.next == in.end && !in.ended) {
        in.end = ReadBlock(in);
        in.next = 0;
        in.ended = in.end == 0;
    }
    if (in.next == in.end)
        return 0;
    *byte = in.block[in.next++];
    return 1;
}

/* Reads one line from an open file into buffer and returns the number of
   characters stored: up to the line feed (consumed, not stored), the end of
   the file, or size - 1 characters. */
int fgets(FileBlocks& in, char* buffer, int size)
{
    int stored = 0;
    while (stored < size - 1) {
        unsigned char byte = 0;
        stdio_imitation_temp = TakeByte(in, &byte);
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

/* Releases a chain of nodes in one pass, so that a file of many long lists
   costs time in proportion to its length. */
void ReleaseNodes(OptionNode* node)
{
    while (node != nullptr) {
        OptionNode* next = node->next;
        delete node;
        node = next;
    }
}

/* Releases the nodes behind one head. */
void ReleaseList(OptionNode* head)
{
    ReleaseNodes(head->next);
    head->next = nullptr;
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
    /* A later line with the same key replaces all its values; the nodes of the
       old ones are used again, and those left over released at the end. */
    OptionNode* spare = head->next;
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
            OptionNode* node = spare;
            if (node != nullptr) {
                spare = node->next;
                *node = OptionNode{0, nullptr};
            } else {
                node = new (std::nothrow) OptionNode{0, nullptr};
            }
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
    ReleaseNodes(spare);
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

namespace {

/* Reads the lines of a file or a text into the store (see ReadConfigFile). */
void ReadLines(FileBlocks& in)
{
    char* line = new (std::nothrow) char[LINE_BUFFER];
    if (line == nullptr)
        return;
    int stored;
    while ((stored = fgets(in, line, LINE_READ)) > 0) {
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

} // namespace

void ReadConfigFile(PlatformFile file)
{
    FileBlocks in;
    in.file = file;
    in.text = nullptr;
    in.textLeft = 0;
    in.next = in.end = 0;
    in.ended = false;
    ReadLines(in);
}

void ReadConfigText(const char* text, long size)
{
    FileBlocks in;
    in.file = PLATFORM_NO_FILE;
    in.text = text;
    in.textLeft = size;
    in.next = in.end = 0;
    in.ended = false;
    ReadLines(in);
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
