// The emoji the toolbar offers, by category, and the country flags.
// Items keep their variation selectors (written \uFE0F) and zero-width
// joiners (\u200D) exactly as they are inserted.

export interface EmojiCategory {
  id: string;
  /** Shown on the tab. */
  icon: string;
  /** The tab's tooltip and the heading over the grid. */
  name: string;
  /** Emoji separated by single blanks; "FLAGS" stands for the country flags. */
  items: string;
}

/** Where a category's items hold it, the country flags stand. */
export const FLAGS_MARKER = 'FLAGS';

export const EMOJI_CATEGORIES: readonly EmojiCategory[] = [
  {
    id: 'smileys',
    icon: '😀',
    name: 'Smileys & faces',
    items: '😀 😃 😄 😁 😆 😅 🤣 😂 🙂 🙃 😉 😊 😇 🥰 😍 🤩 😘 😗 😚 😙 😋 😛 😜 🤪 😝 🤑 🤗 🤭 🤫 🤔 🤐 🤨 😐 😑 😶 😏 😒 🙄 😬 🤥 😌 😔 😪 🤤 😴 😷 🤒 🤕 🤢 🤮 🤧 🥵 🥶 🥴 😵 🤯 🤠 🥳 🥸 😎 🤓 🧐 😕 😟 🙁 😮 😯 😲 😳 🥺 😦 😧 😨 😰 😥 😢 😭 😱 😖 😣 😞 😓 😩 😫 🥱 😤 😡 😠 🤬 😈 👿 💀 💩 🤡 👻 👽 🤖 😺 😸 😹 😻 😼 😽 🙀 😿 😾',
  },
  {
    id: 'people',
    icon: '👍',
    name: 'People & gestures',
    items: '👍 👎 👊 ✊ 🤛 🤜 👏 🙌 👐 🤲 🤝 🙏 ✍\uFE0F 💅 🤳 💪 👂 👃 🧠 👀 👅 👄 👋 🤚 🖐\uFE0F ✋ 🖖 👌 🤌 🤏 ✌\uFE0F 🤞 🤟 🤘 🤙 👈 👉 👆 👇 ☝\uFE0F 👶 🧒 👦 👧 🧑 👨 👩 🧓 👴 👵 🙋 🙆 🙅 💁 🤷 🤦 🙇 🧑\u200D💻 🧑\u200D🎓 🧑\u200D🏫 🧑\u200D⚕\uFE0F 🧑\u200D🍳 🧑\u200D🎨 🧑\u200D🚀 🕵\uFE0F 💃 🕺 🚶 🏃 👪 👫',
  },
  {
    id: 'hearts',
    icon: '❤\uFE0F',
    name: 'Hearts & symbols',
    items: '❤\uFE0F 🧡 💛 💚 💙 💜 🖤 🤍 🤎 💔 ❣\uFE0F 💕 💞 💓 💗 💖 💘 💝 💟 ✅ ❌ ❓ ❗ ⭕ ✔\uFE0F ☑\uFE0F ➕ ➖ ➗ ✖\uFE0F ♾\uFE0F 💲 ♻\uFE0F ⚜\uFE0F 🔱 🔰 💯 🔔 🔕 🎵 🎶 🔴 🟠 🟡 🟢 🔵 🟣 ⚫ ⚪ 🟤 🔺 🔻 🔷 🔶 🔹 🔸 ▶\uFE0F ⏸\uFE0F ⏹\uFE0F ⏩ ⏪ 🔀 🔁 ⬆\uFE0F ⬇\uFE0F ⬅\uFE0F ➡\uFE0F ↗\uFE0F ↘\uFE0F ↙\uFE0F ↖\uFE0F ↕\uFE0F ↔\uFE0F ↩\uFE0F ↪\uFE0F 🔄 🔙 🔚 🔝 ℹ\uFE0F 🆗 🆕 🆓 🆒 🆙 ☮\uFE0F ☯\uFE0F ✝\uFE0F ☪\uFE0F 🕉\uFE0F ✡\uFE0F 🔯',
  },
  {
    id: 'nature',
    icon: '🌿',
    name: 'Animals & nature',
    items: '🐶 🐱 🐭 🐹 🐰 🦊 🐻 🐼 🐨 🐯 🦁 🐮 🐷 🐸 🐵 🙈 🙉 🙊 🐒 🐔 🐧 🐦 🐤 🦆 🦅 🦉 🦇 🐺 🐗 🐴 🦄 🐝 🐛 🦋 🐌 🐞 🐜 🐢 🐍 🦎 🐙 🦑 🦐 🦀 🐡 🐠 🐟 🐬 🐳 🐋 🦈 🐊 🐅 🐆 🦓 🦍 🐘 🦏 🐪 🐫 🦒 🦘 🐃 🐂 🐄 🐎 🐖 🐏 🐑 🦙 🐐 🦌 🐕 🐩 🐈 🐓 🦃 🦚 🦜 🦢 🐇 🦝 🦨 🦔 🌵 🎄 🌲 🌳 🌴 🌱 🌿 ☘\uFE0F 🍀 🍃 🍂 🍁 🍄 🐚 🌾 💐 🌷 🌹 🥀 🌺 🌸 🌼 🌻 🌞 🌝 🌛 🌙 🌎 🌍 🌏 🪐 💫 ⭐ 🌟 ✨ ⚡ ☄\uFE0F 💥 🔥 🌪\uFE0F 🌈 ☀\uFE0F 🌤\uFE0F ⛅ ☁\uFE0F 🌧\uFE0F ⛈\uFE0F 🌩\uFE0F ❄\uFE0F ☃\uFE0F ⛄ 💨 💧 💦 ☔ 🌊',
  },
  {
    id: 'food',
    icon: '🍕',
    name: 'Food & drink',
    items: '🍏 🍎 🍐 🍊 🍋 🍌 🍉 🍇 🍓 🫐 🍈 🍒 🍑 🥭 🍍 🥥 🥝 🍅 🍆 🥑 🥦 🥬 🥒 🌶\uFE0F 🌽 🥕 🧄 🧅 🥔 🍠 🥐 🥯 🍞 🥖 🥨 🧀 🥚 🍳 🧈 🥞 🧇 🥓 🥩 🍗 🍖 🌭 🍔 🍟 🍕 🥪 🥙 🧆 🌮 🌯 🥗 🥘 🍝 🍜 🍲 🍛 🍣 🍱 🥟 🍤 🍙 🍚 🍘 🍥 🥠 🍢 🍡 🍧 🍨 🍦 🥧 🧁 🍰 🎂 🍮 🍭 🍬 🍫 🍿 🍩 🍪 🌰 🥜 🍯 🥛 🍼 ☕ 🍵 🧃 🥤 🍶 🍺 🍻 🥂 🍷 🥃 🍸 🍹 🧉 🍾 🧊 🥄 🍴 🍽\uFE0F 🥣 🥡 🥢 🧂',
  },
  {
    id: 'activities',
    icon: '⚽',
    name: 'Activities',
    items: '⚽ 🏀 🏈 ⚾ 🥎 🎾 🏐 🏉 🎱 🏓 🏸 🏒 🏑 🏏 ⛳ 🏹 🎣 🥊 🥋 🛹 ⛸\uFE0F 🎿 ⛷\uFE0F 🏂 🏋\uFE0F 🤼 🤸 🤺 🤾 🏌\uFE0F 🏇 🧘 🏄 🏊 🚣 🧗 🚴 🏆 🥇 🥈 🥉 🏅 🎖\uFE0F 🎫 🎪 🤹 🎭 🎨 🎬 🎤 🎧 🎼 🎹 🥁 🎷 🎺 🎸 🎻 🎲 ♟\uFE0F 🎯 🎳 🎮 🎰 🧩 🎉 🎊 🎈 🎁 🎀',
  },
  {
    id: 'travel',
    icon: '✈\uFE0F',
    name: 'Travel & places',
    items: '🚗 🚕 🚙 🚌 🏎\uFE0F 🚓 🚑 🚒 🚚 🚜 🛵 🏍\uFE0F 🚲 🛴 🚨 🚃 🚄 🚅 🚂 🚆 🚇 🚉 ✈\uFE0F 🛫 🛬 🚁 🛶 ⛵ 🚤 🛳\uFE0F 🚢 ⚓ ⛽ 🚧 🚦 🗺\uFE0F 🗿 🗽 🗼 🏰 🏯 🏟\uFE0F 🎡 🎢 🎠 ⛲ 🏖\uFE0F 🏝\uFE0F 🏜\uFE0F 🌋 ⛰\uFE0F 🏔\uFE0F 🗻 🏕\uFE0F ⛺ 🏠 🏡 🏘\uFE0F 🏗\uFE0F 🏭 🏢 🏬 🏥 🏦 🏨 🏪 🏫 💒 🏛\uFE0F ⛪ 🕌 🕍 🛕 🚀 🛸 🧳',
  },
  {
    id: 'objects',
    icon: '💡',
    name: 'Objects',
    items: '⌚ 📱 💻 ⌨\uFE0F 🖥\uFE0F 🖨\uFE0F 🖱\uFE0F 💾 💿 📷 📸 📹 🎥 📞 ☎\uFE0F 📺 📻 🎙\uFE0F ⏱\uFE0F ⏰ 🕰\uFE0F ⌛ ⏳ 📡 🔋 🔌 💡 🔦 🕯\uFE0F 💸 💵 💴 💶 💷 💰 💳 💎 ⚖\uFE0F 🔧 🔨 🛠\uFE0F ⛏\uFE0F 🔩 ⚙\uFE0F 🧲 🔮 🔭 🔬 💊 💉 🧬 🧪 🌡\uFE0F 🧹 🧺 🚽 🚿 🛁 🔑 🗝\uFE0F 🚪 🛋\uFE0F 🛏\uFE0F 🧸 🖼\uFE0F 🛍\uFE0F ✉\uFE0F 📩 📧 💌 📦 🏷\uFE0F 📜 📄 📑 🧾 📊 📈 📉 🗒\uFE0F 🗓\uFE0F 📆 📅 🗑\uFE0F 📇 📋 📁 📂 🗂\uFE0F 📰 📓 📔 📒 📕 📗 📘 📙 📚 📖 🔖 🔗 📎 🖇\uFE0F 📐 📏 🧮 📌 📍 ✂\uFE0F 🖊\uFE0F 🖋\uFE0F ✒\uFE0F 🖌\uFE0F 🖍\uFE0F 📝 ✏\uFE0F 🔍 🔎 🔐 🔒 🔓',
  },
  {
    id: 'flags',
    icon: '🏁',
    name: 'Flags',
    items: '🏁 🚩 🎌 🏴 🏳\uFE0F 🏳\uFE0F\u200D🌈 🏴\u200D☠\uFE0F FLAGS',
  },
];

/** Region codes of the country flags, in display order. */
export const FLAG_REGIONS: readonly string[] = (
  'AD AE AF AG AI AL AM AO AR AT AU AW AZ BA BB BD BE BF BG BH BI BJ BM BN BO ' +
  'BR BS BT BW BY BZ CA CD CF CG CH CI CL CM CN CO CR CU CV CY CZ DE DJ DK DM ' +
  'DO DZ EC EE EG ER ES ET FI FJ FR GA GB GD GE GH GM GN GQ GR GT GU GW GY HK ' +
  'HN HR HT HU ID IE IL IN IQ IR IS IT JM JO JP KE KG KH KI KM KN KP KR KW KZ ' +
  'LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MG MK ML MM MN MO MR MT MU MV ' +
  'MW MX MY MZ NA NE NG NI NL NO NP NR NZ OM PA PE PG PH PK PL PS PT PW PY QA ' +
  'RO RS RU RW SA SB SC SD SE SG SI SK SL SM SN SO SR SS ST SV SY SZ TD TG TH ' +
  'TJ TL TM TN TO TR TT TV TW TZ UA UG US UY UZ VA VC VE VN VU WS YE ZA ZM ZW'
).split(' ');
