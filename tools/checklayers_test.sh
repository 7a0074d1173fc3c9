#!/usr/bin/env bash
# The layer check on a tiny tree: it passes on includes in order and fails on
# each kind of wrong include.
set -uo pipefail
check=$(dirname "$0")/checklayers.sh
tree=$(mktemp -d)
qt=$(mktemp -d)
trap 'rm -rf "$tree" "$qt"' EXIT

fixture() {
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/store" "$tree/kit" "$tree/views" "$tree/home"
    printf '#pragma once\n#include <QString>\n' > "$tree/store/records.h"
    printf '#include "records.h"\n#include <QCoreApplication>\n' > "$tree/store/records.cpp"
    printf '#pragma once\n#include "records.h"\n#include <QWidget>\n#include <store/records.h>\n#include "../store/records.h"\n' > "$tree/kit/theme.h"
    printf '#pragma once\n#include "theme.h"\n' > "$tree/views/list.h"
    printf '#include "views/list.h"\n#include "records.h"\n#include "home.moc"\n' > "$tree/home/home.cpp"
}

failed=0
expect() {
    local want=$1 what=$2 output
    output=$(bash "$check" "$tree" "${@:3}" 2>&1)
    local got=$?
    if { [ "$want" = pass ] && [ $got -ne 0 ]; } || { [ "$want" = fail ] && [ $got -eq 0 ]; }; then
        echo "FAIL: $what: expected the check to $want" >&2
        echo "$output" >&2
        failed=1
    else
        echo "ok: $what${output:+: ${output%%$'\n'*}}"
    fi
}

fixture
expect pass "includes in order"

fixture
echo '#include "views/list.h"' >> "$tree/store/records.cpp"
expect fail "the logic layer includes a view by path"

fixture
echo '#include "list.h"' >> "$tree/kit/theme.h"
expect fail "the kit includes a view by bare name"

fixture
echo '#include "home/home.h"' >> "$tree/views/list.h"
touch "$tree/home/home.h"
expect fail "a view includes the home screen"

fixture
echo '#include <QLabel>' >> "$tree/store/records.cpp"
expect fail "the logic layer includes a widget header"

fixture
echo '#  include <QtWebEngineWidgets/QWebEngineView>' >> "$tree/store/records.h"
expect fail "the logic layer includes a web-engine header"

fixture
touch "$tree/views/records.h"
expect fail "a file name in two layers"

fixture
touch "$tree/home/home.h"
echo '#include "../home/home.h"' >> "$tree/store/records.cpp"
expect fail "the logic layer includes the home screen through .."

fixture
mkdir -p "$tree/app"
touch "$tree/app/entry.h"
echo '#include "./../app/entry.h"' >> "$tree/store/records.h"
expect fail "the logic layer includes the entry point through ./.."

fixture
echo '#include "../home/missing.h"' >> "$tree/store/records.cpp"
expect fail "the logic layer includes a missing header of the home screen through .."

fixture
echo '#include "theme.h"' >> "$tree/store/records.cpp"
expect fail "the logic layer reaches a widget header through a kit header"

fixture
mkdir -p "$tree/store/detail"
printf '#pragma once\n#include <QtWidgets>\n' > "$tree/store/detail/shown.h"
echo '#include "detail/shown.h"' >> "$tree/store/records.cpp"
expect fail "a header in a subfolder of the logic layer includes a widget header"

fixture
printf '#pragma once\n#include "home/home.h"\n' > "$tree/common.h"
expect fail "a header outside the layer folders"

mkdir -p "$qt/QtWidgets" "$qt/QtGui"
touch "$qt/QtWidgets/qscrollbar.h" "$qt/QtWidgets/QScrollBar" "$qt/QtWidgets/qaction.h" "$qt/QtGui/qaction.h" \
    "$qt/QtGui/QTextLayout"
for header in '<qscrollbar.h>' '<QScrollBar>'; do
    fixture
    echo "#include $header" >> "$tree/store/records.cpp"
    expect fail "the logic layer includes $header, found in a widget module's folder" "$qt/QtWidgets"
done

fixture
printf '#include <qaction.h>\n#include <QTextLayout>\n#include <QPluginLoader>\n' >> "$tree/store/records.cpp"
expect pass "the logic layer includes Qt GUI headers, one also kept in Qt Widgets' folder" "$qt/QtWidgets"

fixture
touch "$tree/home/home.h"
echo '#include <home/home.h>' >> "$tree/store/records.cpp"
expect fail "the logic layer includes the home screen in angle brackets"

fixture
echo '#include <views/list.h>' >> "$tree/kit/theme.h"
expect fail "the kit includes a view in angle brackets"

for header in '<QtWidgets>' '"QLabel"' '"QtWidgets/QLabel"' '<QtPrintSupport/QPrinter>' '<QtSvgWidgets>' \
    '<QtOpenGLWidgets>' '<QtQuickWidgets>' '<QtUiTools>'; do
    fixture
    echo "#include $header" >> "$tree/store/records.cpp"
    expect fail "the logic layer includes $header"
done

exit $failed
