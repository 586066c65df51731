-- The functions that Jet statements translated for a PostgreSQL archive call, in the schema jet.
-- They keep the file archive's meaning: dates are ISO text ("2024-02-29" or "2024-02-29 08:30:00"),
-- a text that is no date gives Null, and each function answers as its SQLite stand-in does.
-- Simple ones are single SQL expressions, which the planner inlines (jet.nz becomes COALESCE).
CREATE SCHEMA IF NOT EXISTS jet;

-- Raises the error Jet raises; volatile, so the planner never evaluates it ahead of its CASE branch.
CREATE OR REPLACE FUNCTION jet.fail(message text) RETURNS text LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RAISE EXCEPTION '%', message;
END $$;

-- Case folding as SQLite's NOCASE does it: A-Z only. Immutable, so indexes may be built on it.
CREATE OR REPLACE FUNCTION jet.nocase(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT translate(t, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') $$;

-- Jet's &: Null counts as an empty text, and only Nulls alone give Null.
CREATE OR REPLACE FUNCTION jet.cat(VARIADIC parts text[]) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN cardinality(array_remove(parts, NULL)) = 0 THEN NULL ELSE array_to_string(parts, '') END $$;

CREATE OR REPLACE FUNCTION jet.nz(v anycompatible, otherwise anycompatible) RETURNS anycompatible
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT COALESCE(v, otherwise) $$;

-- The inside of a Jet [list] ("a-c", "!0-9") as a bracket expression of a regular expression.
CREATE OR REPLACE FUNCTION jet.like_set(body text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    result text := '[';
    k int := 1;
    n int := char_length(body);
    c text;
BEGIN
    IF left(body, 1) = '!' AND n > 1 THEN
        result := result || '^';
        k := 2;
    END IF;
    WHILE k <= n LOOP
        c := substr(body, k, 1);
        result := result || CASE WHEN strpos('\^-[]', c) > 0 THEN '\' ELSE '' END || c;
        -- A hyphen first or last in the list is literal; between two characters it makes a range.
        IF k + 2 <= n AND substr(body, k + 1, 1) = '-' THEN
            IF lower(substr(body, k + 2, 1)) < lower(c) COLLATE "C" THEN
                RAISE EXCEPTION 'Invalid pattern string.';
            END IF;
            result := result || '-' || CASE WHEN strpos('\^-[]', substr(body, k + 2, 1)) > 0 THEN '\' ELSE '' END
                      || substr(body, k + 2, 1);
            k := k + 2;
        END IF;
        k := k + 1;
    END LOOP;
    RETURN result || ']';
END $$;

-- A Jet LIKE pattern as an anchored regular expression, for patterns that are no literal (a column,
-- a parameter): literals are converted once by the program.
CREATE OR REPLACE FUNCTION jet.like_regex(pattern text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE
AS $$
DECLARE
    regex text := '^';
    i int := 1;
    n int := char_length(pattern);
    c text;
    close_at int;
BEGIN
    WHILE i <= n LOOP
        c := substr(pattern, i, 1);
        IF c = '*' THEN
            regex := regex || '.*';
        ELSIF c = '?' THEN
            regex := regex || '.';
        ELSIF c = '#' THEN
            regex := regex || '[0-9]';
        ELSIF c = '[' THEN
            close_at := strpos(substr(pattern, i + 1), ']');
            IF close_at = 0 THEN
                RAISE EXCEPTION 'Invalid pattern string.';
            END IF;
            -- [] stands for the empty string: it adds nothing.
            IF close_at > 1 THEN
                regex := regex || jet.like_set(substr(pattern, i + 1, close_at - 1));
            END IF;
            i := i + close_at;
        ELSE
            regex := regex || CASE WHEN strpos('\^$.|?*+()[]{}', c) > 0 THEN '\' ELSE '' END || c;
        END IF;
        i := i + 1;
    END LOOP;
    RETURN regex || '$';
END $$;

CREATE OR REPLACE FUNCTION jet.like(t text, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT t ~* jet.like_regex(pattern) $$;

-- ---- dates ---------------------------------------------------------------------------------

-- The moment an ISO text names; Null for anything else, an impossible day ("2023-02-30") included.
CREATE OR REPLACE FUNCTION jet.todate(t text) RETURNS timestamp LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE
    WHEN m IS NULL OR m[1]::int < 1 OR m[2]::int NOT BETWEEN 1 AND 12 THEN NULL
    WHEN m[3]::int NOT BETWEEN 1 AND extract(day FROM make_date(m[1]::int, m[2]::int, 1) + interval '1 month - 1 day')::int
        THEN NULL
    WHEN coalesce(m[4]::int, 0) > 23 OR coalesce(m[5]::int, 0) > 59 OR coalesce(m[6]::int, 0) > 59 THEN NULL
    ELSE make_timestamp(m[1]::int, m[2]::int, m[3]::int, coalesce(m[4]::int, 0), coalesce(m[5]::int, 0),
                        coalesce(m[6]::int, 0))
END
FROM regexp_match(btrim(t), '^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$') AS m
$$;

-- The stored form of a moment: the day alone unless it has a time of day or came with one.
CREATE OR REPLACE FUNCTION jet.datetext(d timestamp, with_time boolean) RETURNS text LANGUAGE sql IMMUTABLE STRICT
PARALLEL SAFE AS $$
SELECT CASE WHEN with_time OR d::time <> time '00:00' THEN to_char(d, 'YYYY-MM-DD HH24:MI:SS')
            ELSE to_char(d, 'YYYY-MM-DD') END
$$;

CREATE OR REPLACE FUNCTION jet.hastime(t text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT char_length(btrim(t)) > 10 $$;

-- Index of the week (starting on first_day, 1 = Sunday) that holds the day.
CREATE OR REPLACE FUNCTION jet.weekindex(d timestamp, first_day int) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
PARALLEL SAFE AS $$ SELECT floor((d::date - date '2000-01-02' - (first_day - 1)) / 7.0)::bigint $$;

CREATE OR REPLACE FUNCTION jet.firstday(f float8) RETURNS int LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT CASE WHEN f BETWEEN 1 AND 7 THEN trunc(f)::int ELSE 1 END $$;

CREATE OR REPLACE FUNCTION jet.date() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT to_char(localtimestamp, 'YYYY-MM-DD') $$;

CREATE OR REPLACE FUNCTION jet.now() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') $$;

CREATE OR REPLACE FUNCTION jet.time() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
AS $$ SELECT to_char(localtimestamp, 'HH24:MI:SS') $$;

CREATE OR REPLACE FUNCTION jet.year(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(year FROM jet.todate(t))::int $$;

CREATE OR REPLACE FUNCTION jet.month(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(month FROM jet.todate(t))::int $$;

CREATE OR REPLACE FUNCTION jet.day(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(day FROM jet.todate(t))::int $$;

CREATE OR REPLACE FUNCTION jet.hour(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(hour FROM jet.todate(t))::int $$;

CREATE OR REPLACE FUNCTION jet.minute(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(minute FROM jet.todate(t))::int $$;

CREATE OR REPLACE FUNCTION jet.second(t text) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT floor(extract(second FROM jet.todate(t)))::int $$;

-- The weekday as VBA counts it: 1 is first_day (1 = Sunday).
CREATE OR REPLACE FUNCTION jet.weekday(t text, first_day float8 DEFAULT 1) RETURNS int LANGUAGE sql IMMUTABLE
PARALLEL SAFE AS $$ SELECT (extract(dow FROM jet.todate(t))::int + 1 - jet.firstday(first_day) + 7) % 7 + 1 $$;

CREATE OR REPLACE FUNCTION jet.daysadd(t text, days float8) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT jet.datetext(jet.todate(t) + round(days * 86400000) * interval '1 millisecond', jet.hastime(t)) $$;

CREATE OR REPLACE FUNCTION jet.daysdiff(a text, b text) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT extract(epoch FROM jet.todate(a) - jet.todate(b))::float8 / 86400 $$;

-- Months are added with the day clamped to the month's end (Jan 31 + 1 m = Feb 28/29), as Jet does.
CREATE OR REPLACE FUNCTION jet.dateadd(unit text, n float8, t text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
SELECT jet.datetext(jet.todate(t) + trunc(n) * CASE lower(btrim(unit))
    WHEN 'yyyy' THEN interval '1 year' WHEN 'q' THEN interval '3 months' WHEN 'm' THEN interval '1 month'
    WHEN 'y' THEN interval '1 day' WHEN 'd' THEN interval '1 day' WHEN 'w' THEN interval '1 day'
    WHEN 'ww' THEN interval '7 days' WHEN 'h' THEN interval '1 hour' WHEN 'n' THEN interval '1 minute'
    WHEN 's' THEN interval '1 second' ELSE jet.fail('Invalid procedure call or argument')::interval END,
    jet.hastime(t))
$$;

-- DateDiff counts the boundaries crossed between the two moments, not whole periods.
CREATE OR REPLACE FUNCTION jet.datediff(unit text, a text, b text, first_day float8 DEFAULT 1,
                                        first_week float8 DEFAULT 1) RETURNS bigint LANGUAGE sql IMMUTABLE
PARALLEL SAFE AS $$
SELECT CASE lower(btrim(unit))
    WHEN 'yyyy' THEN extract(year FROM d2) - extract(year FROM d1)
    WHEN 'q' THEN (extract(year FROM d2) * 4 + floor((extract(month FROM d2) - 1) / 3))
                - (extract(year FROM d1) * 4 + floor((extract(month FROM d1) - 1) / 3))
    WHEN 'm' THEN (extract(year FROM d2) * 12 + extract(month FROM d2)) - (extract(year FROM d1) * 12 + extract(month FROM d1))
    WHEN 'y' THEN d2::date - d1::date
    WHEN 'd' THEN d2::date - d1::date
    WHEN 'w' THEN (d2::date - d1::date) / 7
    WHEN 'ww' THEN jet.weekindex(d2, jet.firstday(first_day)) - jet.weekindex(d1, jet.firstday(first_day))
    WHEN 'h' THEN floor(extract(epoch FROM d2 - timestamp '1899-12-30') / 3600)
                - floor(extract(epoch FROM d1 - timestamp '1899-12-30') / 3600)
    WHEN 'n' THEN floor(extract(epoch FROM d2 - timestamp '1899-12-30') / 60)
                - floor(extract(epoch FROM d1 - timestamp '1899-12-30') / 60)
    WHEN 's' THEN extract(epoch FROM d2 - d1)
    ELSE jet.fail('Invalid procedure call or argument')::numeric END::bigint
FROM (SELECT jet.todate(a) AS d1, jet.todate(b) AS d2) AS moments
WHERE a IS NOT NULL AND b IS NOT NULL
$$;

CREATE OR REPLACE FUNCTION jet.datepart(unit text, t text, first_day float8 DEFAULT 1, first_week float8 DEFAULT 1)
RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE lower(btrim(unit))
    WHEN 'yyyy' THEN extract(year FROM d)
    WHEN 'q' THEN extract(quarter FROM d)
    WHEN 'm' THEN extract(month FROM d)
    WHEN 'y' THEN extract(doy FROM d)
    WHEN 'd' THEN extract(day FROM d)
    WHEN 'w' THEN (extract(dow FROM d) + 1 - jet.firstday(first_day) + 7)::int % 7 + 1
    WHEN 'ww' THEN jet.weekindex(d, jet.firstday(first_day))
                 - jet.weekindex(date_trunc('year', d), jet.firstday(first_day)) + 1
    WHEN 'h' THEN extract(hour FROM d)
    WHEN 'n' THEN extract(minute FROM d)
    WHEN 's' THEN floor(extract(second FROM d))
    ELSE jet.fail('Invalid procedure call or argument')::numeric END::bigint
FROM (SELECT jet.todate(t) AS d) AS moment
WHERE t IS NOT NULL
$$;

-- Months and days outside their range roll over (month 13 is January of the next year).
CREATE OR REPLACE FUNCTION jet.dateserial(y float8, m float8, d float8) RETURNS text LANGUAGE sql IMMUTABLE
PARALLEL SAFE AS $$
SELECT CASE WHEN y IS NULL OR m IS NULL OR d IS NULL THEN jet.fail('Invalid use of Null')
    ELSE to_char(make_date(CASE WHEN trunc(y) BETWEEN 0 AND 29 THEN 2000 + trunc(y)::int
                                WHEN trunc(y) BETWEEN 30 AND 99 THEN 1900 + trunc(y)::int ELSE trunc(y)::int END, 1, 1)
                 + (trunc(m)::int - 1) * interval '1 month' + (trunc(d)::int - 1) * interval '1 day', 'YYYY-MM-DD') END
$$;

CREATE OR REPLACE FUNCTION jet.cdate(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN jet.todate(t) IS NULL THEN jet.fail('Type mismatch')
            ELSE jet.datetext(jet.todate(t), jet.hastime(t)) END
$$;

CREATE OR REPLACE FUNCTION jet.datevalue(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT to_char(jet.todate(jet.cdate(t)), 'YYYY-MM-DD') $$;

CREATE OR REPLACE FUNCTION jet.timevalue(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT to_char(jet.todate(jet.cdate(t)), 'HH24:MI:SS') $$;

-- ---- texts ---------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION jet.left(t text, n float8) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN t IS NULL THEN NULL WHEN n IS NULL THEN jet.fail('Invalid use of Null')
            WHEN n < 0 THEN jet.fail('Invalid procedure call or argument') ELSE left(t, least(trunc(n), 2147483647)::int) END
$$;

CREATE OR REPLACE FUNCTION jet.right(t text, n float8) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN t IS NULL THEN NULL WHEN n IS NULL THEN jet.fail('Invalid use of Null')
            WHEN n < 0 THEN jet.fail('Invalid procedure call or argument') ELSE right(t, least(trunc(n), 2147483647)::int) END
$$;

CREATE OR REPLACE FUNCTION jet.mid(t text, start float8, n float8 DEFAULT 2147483647) RETURNS text LANGUAGE sql
IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN t IS NULL THEN NULL WHEN start IS NULL OR n IS NULL THEN jet.fail('Invalid use of Null')
            WHEN start < 1 OR n < 0 THEN jet.fail('Invalid procedure call or argument')
            ELSE substr(t, least(trunc(start), 2147483647)::int, least(trunc(n), 2147483647)::int) END
$$;

CREATE OR REPLACE FUNCTION jet.len(t text) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT char_length(t)::bigint $$;

-- InStr([start,] s1, s2[, compare]): compare 0 is binary, otherwise letter case is ignored.
CREATE OR REPLACE FUNCTION jet.instr(start float8, haystack text, needle text, compare float8 DEFAULT 1)
RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN start IS NULL THEN jet.fail('Invalid use of Null')::bigint
            WHEN start < 1 THEN jet.fail('Invalid procedure call or argument')::bigint
            WHEN haystack IS NULL OR needle IS NULL THEN NULL
            WHEN trunc(start) > char_length(haystack) THEN CASE WHEN needle = '' AND trunc(start) = 1 THEN 1 ELSE 0 END
            WHEN needle = '' THEN trunc(start)::bigint
            ELSE (SELECT CASE WHEN p = 0 THEN 0 ELSE p + trunc(start)::bigint - 1 END
                  FROM strpos(substr(CASE WHEN compare = 0 THEN haystack ELSE lower(haystack) END, trunc(start)::int),
                              CASE WHEN compare = 0 THEN needle ELSE lower(needle) END) AS p) END
$$;

CREATE OR REPLACE FUNCTION jet.instr(haystack text, needle text) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT jet.instr(1, haystack, needle) $$;

-- Val reads the leading number and skips blanks, tabs and line feeds anywhere in it.
CREATE OR REPLACE FUNCTION jet.val(t text) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT coalesce(translate(substring(regexp_replace(t, '[ \t\n\r]', '', 'g')
                                    FROM '^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?'), 'dD', 'ee')::float8, 0)
$$;

-- The number in a text as the conversion functions read it: "True" and "False" are -1 and 0.
CREATE OR REPLACE FUNCTION jet.tonumber(t text) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE lower(btrim(t)) WHEN 'true' THEN -1 WHEN 'false' THEN 0
            ELSE CASE WHEN btrim(t) ~ '^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$' THEN btrim(t)::float8
                      ELSE jet.fail('Type mismatch')::float8 END END
$$;

-- A number as Jet writes it: whole numbers without a point.
CREATE OR REPLACE FUNCTION jet.numbertext(x float8) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN x = trunc(x) AND abs(x) < 1e15 THEN trunc(x)::bigint::text ELSE x::text END
$$;

CREATE OR REPLACE FUNCTION jet.cstr(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT t $$;

-- Str keeps a place for the sign: positive numbers get a leading blank.
CREATE OR REPLACE FUNCTION jet.str(x float8) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN x >= 0 THEN ' ' ELSE '' END || jet.numbertext(x) $$;

CREATE OR REPLACE FUNCTION jet.space(n float8) RETURNS text LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN round(n) < 0 THEN jet.fail('Invalid procedure call or argument') ELSE repeat(' ', round(n)::int) END
$$;

-- String(n, c): n times c's first character, or the character of code c (modulo 256).
CREATE OR REPLACE FUNCTION jet.string(n float8, c text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN n IS NULL THEN jet.fail('Invalid use of Null') WHEN c IS NULL THEN NULL
            WHEN round(n) < 0 OR c = '' THEN jet.fail('Invalid procedure call or argument')
            ELSE repeat(left(c, 1), round(n)::int) END
$$;

CREATE OR REPLACE FUNCTION jet.string(n float8, code float8) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
SELECT CASE WHEN round(code) < 0 THEN jet.fail('Invalid procedure call or argument')
            ELSE jet.string(n, chr((round(code)::bigint % 256)::int)) END
$$;

-- ---- numbers -------------------------------------------------------------------------------
-- round(float8) rounds halves to even, as VBA does.

CREATE OR REPLACE FUNCTION jet.int(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT floor(x) $$;

CREATE OR REPLACE FUNCTION jet.fix(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT trunc(x) $$;

CREATE OR REPLACE FUNCTION jet.round(x float8, places float8 DEFAULT 0) RETURNS float8 LANGUAGE sql IMMUTABLE
PARALLEL SAFE AS $$
SELECT CASE WHEN x IS NULL THEN NULL WHEN coalesce(places, 0) < 0 THEN jet.fail('Invalid procedure call or argument')::float8
            ELSE round(x * 10 ^ trunc(coalesce(places, 0))) / 10 ^ trunc(coalesce(places, 0)) END
$$;

CREATE OR REPLACE FUNCTION jet.sgn(x float8) RETURNS int LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT sign(x)::int $$;

CREATE OR REPLACE FUNCTION jet.sqr(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN x < 0 THEN jet.fail('Invalid procedure call or argument')::float8 ELSE sqrt(x) END
$$;

-- A whole number in a range, rounded half to even; outside it an overflow.
CREATE OR REPLACE FUNCTION jet.whole(x float8, low float8, high float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT
PARALLEL SAFE AS $$
SELECT CASE WHEN round(x) BETWEEN low AND high THEN round(x)::bigint ELSE jet.fail('Overflow')::bigint END
$$;

CREATE OR REPLACE FUNCTION jet.cbool(x float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN x <> 0 THEN -1 ELSE 0 END::bigint $$;

CREATE OR REPLACE FUNCTION jet.cbyte(x float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT jet.whole(x, 0, 255) $$;

CREATE OR REPLACE FUNCTION jet.cint(x float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT jet.whole(x, -32768, 32767) $$;

CREATE OR REPLACE FUNCTION jet.clng(x float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT jet.whole(x, -2147483648, 2147483647) $$;

-- Four decimal places, the range of a 64-bit count of ten-thousandths.
CREATE OR REPLACE FUNCTION jet.ccur(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN abs(round(x * 10000) / 10000) > 922337203685477.5807 THEN jet.fail('Overflow')::float8
            ELSE round(x * 10000) / 10000 END
$$;

-- A single keeps seven significant digits.
CREATE OR REPLACE FUNCTION jet.csng(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
SELECT CASE WHEN abs(x) > 3.4028234663852886e38 THEN jet.fail('Overflow')::float8 WHEN x = 0 THEN 0
            ELSE round(x::numeric, 6 - floor(log(abs(x)))::int)::float8 END
$$;

CREATE OR REPLACE FUNCTION jet.cdbl(x float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT x $$;

-- \ and Mod round both operands to whole numbers first.
CREATE OR REPLACE FUNCTION jet.intdiv(a float8, b float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN round(b) = 0 THEN jet.fail('Division by zero')::bigint ELSE round(a)::bigint / round(b)::bigint END $$;

CREATE OR REPLACE FUNCTION jet.mod(a float8, b float8) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN round(b) = 0 THEN jet.fail('Division by zero')::bigint ELSE round(a)::bigint % round(b)::bigint END $$;

CREATE OR REPLACE FUNCTION jet.pow(a float8, b float8) RETURNS float8 LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT power(a, b) $$;

-- ---- Format --------------------------------------------------------------------------------

-- A number after a pattern of 0 (a digit always written), # (a digit where there is one), the point,
-- "," (thousands grouped) and "%" (times a hundred).
CREATE OR REPLACE FUNCTION jet.formatnumber(x float8, fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT
PARALLEL SAFE AS $$
DECLARE
    percent boolean := strpos(fmt, '%') > 0;
    dot int := strpos(fmt, '.');
    whole_part text := CASE WHEN dot = 0 THEN fmt ELSE left(fmt, dot - 1) END;
    fraction text := CASE WHEN dot = 0 THEN '' ELSE substr(fmt, dot + 1) END;
    decimals int := char_length(fraction) - char_length(translate(fraction, '0#', ''));
    required int := char_length(fraction) - char_length(replace(fraction, '0', ''));
    min_digits int := char_length(whole_part) - char_length(replace(whole_part, '0', ''));
    digits text;
    whole text;
    frac text;
    result text;
    i int;
BEGIN
    IF percent THEN
        x := x * 100;
    END IF;
    digits := round((abs(round(x * 10 ^ decimals) / 10 ^ decimals))::numeric, decimals)::text;
    whole := split_part(digits, '.', 1);
    frac := CASE WHEN decimals > 0 THEN split_part(digits, '.', 2) ELSE '' END;
    WHILE char_length(frac) > required AND right(frac, 1) = '0' LOOP
        frac := left(frac, -1);
    END LOOP;
    IF whole = '0' AND min_digits = 0 THEN
        whole := '';
    END IF;
    whole := lpad(whole, greatest(char_length(whole), min_digits), '0');
    IF strpos(whole_part, ',') > 0 THEN
        i := char_length(whole) - 3;
        WHILE i > 0 LOOP
            whole := left(whole, i) || ',' || substr(whole, i + 1);
            i := i - 3;
        END LOOP;
    END IF;
    result := whole;
    IF frac <> '' OR (dot > 0 AND required > 0) THEN
        result := result || '.' || frac;
    END IF;
    IF x < 0 AND result ~ '[1-9]' THEN
        result := '-' || result;
    END IF;
    RETURN result || CASE WHEN percent THEN '%' ELSE '' END;
END $$;

-- A moment after a pattern of y, m, d, h, n (minutes) and s, "quoted" and \-escaped text kept as it
-- is; m right after an hour is the minute. The named formats are those of the file archive.
CREATE OR REPLACE FUNCTION jet.formatdate(d timestamp, fmt text) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT
PARALLEL SAFE AS $$
DECLARE
    named text := lower(fmt);
    result text := '';
    i int := 1;
    n int := char_length(fmt);
    c text;
    run int;
    after_hour boolean := false;
    close_at int;
    part int;
BEGIN
    IF named IN ('short date', 'general date', 'medium date') THEN
        RETURN jet.datetext(d, false);
    ELSIF named = 'long date' THEN
        RETURN extract(year FROM d) || '年' || extract(month FROM d) || '月' || extract(day FROM d) || '日';
    ELSIF named = 'short time' THEN
        RETURN to_char(d, 'HH24:MI');
    ELSIF named IN ('long time', 'medium time') THEN
        RETURN to_char(d, 'HH24:MI:SS');
    END IF;
    WHILE i <= n LOOP
        c := lower(substr(fmt, i, 1));
        run := 1;
        WHILE i + run <= n AND lower(substr(fmt, i + run, 1)) = c LOOP
            run := run + 1;
        END LOOP;
        IF c = '\' AND i < n THEN
            result := result || substr(fmt, i + 1, 1);
            i := i + 2;
            CONTINUE;
        END IF;
        IF c = '"' THEN
            close_at := strpos(substr(fmt, i + 1), '"');
            result := result || CASE WHEN close_at = 0 THEN substr(fmt, i + 1) ELSE substr(fmt, i + 1, close_at - 1) END;
            i := CASE WHEN close_at = 0 THEN n + 1 ELSE i + close_at + 1 END;
            CONTINUE;
        END IF;
        part := CASE c
            WHEN 'y' THEN CASE WHEN run >= 3 THEN extract(year FROM d) WHEN run = 2 THEN extract(year FROM d)::int % 100
                               ELSE extract(doy FROM d) END
            WHEN 'm' THEN CASE WHEN after_hour AND run <= 2 THEN extract(minute FROM d) ELSE extract(month FROM d) END
            WHEN 'd' THEN extract(day FROM d)
            WHEN 'h' THEN extract(hour FROM d)
            WHEN 'n' THEN extract(minute FROM d)
            WHEN 's' THEN floor(extract(second FROM d))
        END;
        IF part IS NULL THEN
            result := result || substr(fmt, i, run);
        ELSE
            result := result || CASE WHEN run = 2 THEN lpad(part::text, 2, '0') ELSE part::text END;
            after_hour := c = 'h';
        END IF;
        i := i + run;
    END LOOP;
    RETURN result;
END $$;

-- Format(value[, pattern]): numbers after a number pattern or a named one, dates after a date
-- pattern, anything else as text.
CREATE OR REPLACE FUNCTION jet.format(v text, fmt text DEFAULT NULL) RETURNS text LANGUAGE plpgsql IMMUTABLE
PARALLEL SAFE AS $$
DECLARE
    named text := lower(fmt);
    d timestamp := jet.todate(v);
    x float8;
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    ELSIF coalesce(fmt, '') = '' THEN
        RETURN v;
    END IF;
    IF d IS NULL AND v ~ '^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$' THEN
        x := v::float8;
        IF named = 'fixed' THEN
            RETURN jet.formatnumber(x, '0.00');
        ELSIF named = 'standard' THEN
            RETURN jet.formatnumber(x, '#,##0.00');
        ELSIF named = 'percent' THEN
            RETURN jet.formatnumber(x, '0.00%');
        ELSIF named = 'general number' THEN
            RETURN jet.numbertext(x);
        ELSIF fmt ~ '^[0#,.%]+$' THEN
            RETURN jet.formatnumber(x, fmt);
        END IF;
    END IF;
    IF d IS NOT NULL THEN
        RETURN jet.formatdate(d, fmt);
    END IF;
    RETURN v;
END $$;

-- Whole numbers stay exact up to the ends of their range, where a double would round them.
CREATE OR REPLACE FUNCTION jet.intdiv(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
SELECT CASE WHEN b = 0 THEN jet.fail('Division by zero')::bigint
            WHEN b = -1 AND a = -9223372036854775808 THEN jet.fail('Overflow')::bigint ELSE a / b END
$$;

CREATE OR REPLACE FUNCTION jet.mod(a bigint, b bigint) RETURNS bigint LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$ SELECT CASE WHEN b = 0 THEN jet.fail('Division by zero')::bigint ELSE a % b END $$;
