#!/usr/bin/env bash
# Checks the layers of src/: a file includes only its own layer and the layers
# below it, and the logic layer includes no widget or web-engine header.
# Each include, quoted or in angle brackets, is found as the compiler finds it
# (the includer's folder, then src/, then the layer folders), so "../x/y.h" and
# <x/y.h> count as well; one not found in src/ is tested as a Qt header.
# Usage: checklayers.sh SRC_DIR [QT_HEADER_DIR...]
# Every header found in a QT_HEADER_DIR (Qt's widget and web-engine include
# folders) and in no other Qt module's folder beside it counts as a widget
# header, besides the modules matched below; without QT_HEADER_DIRs class
# names like QLabel count.
set -uo pipefail

# Bottom to top; the same order as the targets in src/CMakeLists.txt.
LAYERS=(store kit views reading compose home app host)
LOGIC=store

# Upward includes not yet turned into hooks: "file include" pairs.
ALLOWED=(
)

src=${1:?usage: checklayers.sh SRC_DIR [QT_HEADER_DIR...]}
shift
header_dirs=("$@")

declare -A rank
for i in "${!LAYERS[@]}"; do rank[${LAYERS[$i]}]=$i; done

# Where each bare file name lives; a name in two layers is ambiguous.
declare -A home_of
for layer in "${LAYERS[@]}"; do
    [ -d "$src/$layer" ] || continue
    for path in "$src/$layer"/*; do
        name=${path##*/}
        if [ -n "${home_of[$name]:-}" ]; then
            home_of[$name]="?"
        else
            home_of[$name]=$layer
        fi
    done
done

widget_header() {
    local name=$1 dir
    case $name in
    QtWidgets | QtWidgets/* | QtWebEngine* | QtPrintSupport | QtPrintSupport/* | QtSvgWidgets | QtSvgWidgets/* \
        | QtOpenGLWidgets | QtOpenGLWidgets/* | QtQuickWidgets | QtQuickWidgets/* | QtUiTools | QtUiTools/* ) return 0 ;;
    esac
    name=${name##*/}
    if [ ${#header_dirs[@]} -eq 0 ]; then
        # Without Qt's folders, by the class name alone.
        [[ $name =~ ^Q[A-Za-z]*(Widget|Dialog|Label|Button|Layout|Edit|Box|Menu|MenuBar|Frame|Area|Application|Printer|PrinterInfo|Loader)$ ]] \
            && [ "$name" != QGuiApplication ] && [ "$name" != QCoreApplication ] && return 0
        return 1
    fi
    for dir in "${header_dirs[@]}"; do
        [ -f "$dir/$name" ] || continue
        # Qt Widgets keeps headers of classes that moved to Qt GUI (qaction.h…);
        # one that another module holds too is that module's.
        for other in "${dir%/*}"/Qt*/"$name"; do
            [ -f "$other" ] && ! widget_dir "${other%/*}" && return 1
        done
        return 0
    done
    return 1
}

widget_dir() {
    local dir
    for dir in "${header_dirs[@]}"; do
        [ "$dir" -ef "$1" ] && return 0
    done
    return 1
}

# Sets norm to PATH (relative to src) with "." and ".." folded, or to "" when
# it leaves src.
normalise() {
    if [[ /$1/ != */./* && /$1/ != */../* && $1 != *//* ]]; then
        norm=$1
        return
    fi
    local part
    local -a parts=()
    local IFS=/
    for part in $1; do
        case $part in
        '' | .) ;;
        ..)
            if [ ${#parts[@]} -eq 0 ]; then
                norm=
                return
            fi
            unset 'parts[${#parts[@]}-1]'
            ;;
        *) parts+=("$part") ;;
        esac
    done
    norm="${parts[*]}"
}

# Sets target to the layer of the file an include names, searched as the
# compiler does: the includer's folder (quoted includes only), then src/, then
# the layer folders. "" when the header is not in src (Qt, moc output), "?"
# when a bare name is in more than one layer.
resolve() {
    local dir=$1 inc=$2 quoted=$3
    target=
    [[ $inc == /* ]] && return # an absolute path: never one of src's own
    if [ "$quoted" = 1 ]; then
        normalise "$dir/$inc"
        if [ -n "$norm" ] && [ -f "$src/$norm" ]; then
            target=${norm%%/*}
            return
        fi
    fi
    normalise "$inc"
    if [ -n "$norm" ] && [ -f "$src/$norm" ]; then
        target=${norm%%/*}
        return
    fi
    if [[ $inc != */* ]]; then
        target=${home_of[$inc]:-}
        [ -n "$target" ] && return
    else
        local l
        for l in "${LAYERS[@]}"; do
            if [ -f "$src/$l/$inc" ]; then
                target=$l
                return
            fi
        done
    fi
    # A missing header under a layer's folder still names that layer.
    if [[ $norm == */* ]] && [ -n "${rank[${norm%%/*}]:-}" ]; then
        target=${norm%%/*}
    elif [ "$quoted" = 1 ]; then
        normalise "$dir/$inc"
        [[ $norm == */* ]] && [ -n "${rank[${norm%%/*}]:-}" ] && [ "${norm%%/*}" != "${dir%%/*}" ] && target=${norm%%/*}
    fi
}

allowed() {
    local pair
    for pair in "${ALLOWED[@]}"; do
        [ "$pair" = "$1 $2" ] && return 0
    done
    return 1
}

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

# A source file outside the layer folders would be a way round the check.
while IFS= read -r -d '' file; do
    rel=${file#"$src"/}
    [ -n "${rank[${rel%%/*}]:-}" ] && [[ $rel == */* ]] || fail "$rel: not in a layer folder"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' -o -name '*.mm' \) -print0)

for layer in "${LAYERS[@]}"; do
    [ -d "$src/$layer" ] || continue
    # Every file of the layer, in subfolders too: any of them may be included.
    while IFS= read -r -d '' file; do
        rel=${file#"$src"/}
        dir=${rel%/*}
        while IFS= read -r line; do
            if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
                inc=${BASH_REMATCH[1]} quoted=1 shown="\"${BASH_REMATCH[1]}\""
            elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
                inc=${BASH_REMATCH[1]} quoted=0 shown="<${BASH_REMATCH[1]}>"
            else
                continue
            fi
            resolve "$dir" "$inc" "$quoted"
            if [ -z "$target" ]; then
                if [ "$layer" = "$LOGIC" ] && widget_header "$inc"; then
                    fail "$rel: includes the widget header $shown in the logic layer"
                fi
            elif [ "$target" = "?" ]; then
                fail "$rel: $shown is in more than one layer"
            elif [ -z "${rank[$target]:-}" ]; then
                continue # a file outside the layers, reported above
            elif [ "${rank[$target]}" -gt "${rank[$layer]}" ] && ! allowed "$rel" "$inc"; then
                fail "$rel: includes $shown of the $target layer, above $layer"
            fi
        done < "$file"
    done < <(find "$src/$layer" -type f -print0)
done

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) out of layer order" >&2
    exit 1
fi
echo "layers in order"
