#!/usr/bin/env bash
# Checks the layers of src/: a file includes only its own layer and the layers
# below it, and the logic layer includes no widget or web-engine header.
# Usage: checklayers.sh SRC_DIR [QT_HEADER_DIR...]
# Every header found in a QT_HEADER_DIR (Qt's widget and web-engine include
# folders) counts as a widget header, besides the names matched below.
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
    QtWidgets | QtWidgets/* | QtWebEngine* ) return 0 ;;
    esac
    [[ $name =~ ^Q[A-Za-z]*(Widget|Dialog|Label|Button|Layout|Edit|Box|Menu|MenuBar|Frame|Area|Application)$ ]] \
        && [ "$name" != QGuiApplication ] && [ "$name" != QCoreApplication ] && return 0
    for dir in "${header_dirs[@]}"; do
        [ -f "$dir/$name" ] && return 0
    done
    return 1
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

for layer in "${LAYERS[@]}"; do
    [ -d "$src/$layer" ] || continue
    for file in "$src/$layer"/*.h "$src/$layer"/*.cpp; do
        [ -f "$file" ] || continue
        rel=$layer/${file##*/}
        while IFS= read -r line; do
            if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
                inc=${BASH_REMATCH[1]}
                if [[ $inc == */* ]]; then
                    target=${inc%%/*}
                    [ -n "${rank[$target]:-}" ] || continue
                elif [ -f "$src/$layer/$inc" ]; then
                    continue
                else
                    target=${home_of[$inc]:-}
                    [ -n "$target" ] || continue # generated (moc) or outside src
                    if [ "$target" = "?" ]; then
                        fail "$rel: \"$inc\" is in more than one layer"
                        continue
                    fi
                fi
                if [ "${rank[$target]}" -gt "${rank[$layer]}" ] && ! allowed "$rel" "$inc"; then
                    fail "$rel: includes \"$inc\" of the $target layer, above $layer"
                fi
            elif [ "$layer" = "$LOGIC" ] && [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
                inc=${BASH_REMATCH[1]}
                if widget_header "$inc"; then
                    fail "$rel: includes the widget header <$inc> in the logic layer"
                fi
            fi
        done < "$file"
    done
done

if [ "$failures" -gt 0 ]; then
    echo "$failures include(s) out of layer order" >&2
    exit 1
fi
echo "layers in order"
