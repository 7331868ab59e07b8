// Agenda iCalendar (RFC 5545) des audiences, événements datés et fins de contrat en cours.
// Publie : tbIcsEchapper, tbIcsPlier, tbIcsTexte, sjExporterIcs.
// Attend à l'appel : DB, toast, sjTelecharger.

// Valeur TEXT : antislash, point-virgule et virgule protégés ; tout saut de ligne (CR LF, LF, ou CR
// seul, qui sinon terminerait la ligne de contenu) devient « \n » ; les autres caractères de contrôle
// rendraient le fichier illisible et sont retirés.
function tbIcsEchapper(v) {
  return String(v == null ? '' : v)
    .replace(/\\/g, '\\\\').replace(/;/g, '\\;').replace(/,/g, '\\,')
    .replace(/\r\n|\n|\r/g, '\\n')
    .replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, '');
}

// Pliage : morceaux d'au plus 75 octets UTF-8 (74 après le premier, qui reçoit une espace devant),
// jamais au milieu d'un caractère.
function tbIcsPlier(ligne) {
  // Une ligne qui tient en 75 octets (le cas courant) passe telle quelle, sans découpe.
  if (ligne.length <= 25) return ligne;
  let total = 0;
  for (let k = 0; k < ligne.length && total <= 75; k++) {
    const c = ligne.charCodeAt(k);
    total += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;  // une paire de substitution compte 6 : trop, jamais trop peu
  }
  if (total <= 75) return ligne;
  const morceaux = [];
  let courant = '', octets = 0, limite = 75;
  for (const car of ligne) {
    const c = car.codePointAt(0);
    const n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;  // octets UTF-8 du caractère
    if (octets + n > limite) {
      morceaux.push(courant);
      courant = ''; octets = 0; limite = 74;
    }
    courant += car; octets += n;
  }
  morceaux.push(courant);
  return morceaux.join('\r\n ');
}

// Date « AAAA-MM-JJ » qui existe au calendrier, ou null. Un 30 février écrirait un DTSTART invalide
// qui fait refuser tout le fichier par les agendas.
function _tbIcsDate(v) {
  if (typeof v !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(v)) return null;
  const [a, m, j] = v.split('-').map(Number);
  const d = new Date(a, m - 1, j, 12);
  if (d.getFullYear() !== a || d.getMonth() !== m - 1 || d.getDate() !== j) return null;
  const lendemain = new Date(a, m - 1, j + 1, 12);
  return { debut: v.replace(/-/g, ''), fin: tbJour(lendemain).replace(/-/g, '') };
}

function _tbIcsHorodatage(m) {
  const p = n => String(n).padStart(2, '0');
  return m.getUTCFullYear() + p(m.getUTCMonth() + 1) + p(m.getUTCDate()) + 'T' +
    p(m.getUTCHours()) + p(m.getUTCMinutes()) + p(m.getUTCSeconds()) + 'Z';
}

// Texte du fichier et nombre d'événements écrits ; `maintenant` fixe le DTSTAMP.
function tbIcsTexte(db, maintenant) {
  const b = _tbListes(db);
  const stamp = _tbIcsHorodatage(maintenant);
  const lignes = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Ordalis//Zezevovovo//FR', 'CALSCALE:GREGORIAN',
    'METHOD:PUBLISH', 'X-WR-CALNAME:Zezevovovo'];
  let n = 0;
  const evenement = (uid, date, titre, description, rappel) => {
    const d = _tbIcsDate(date);
    if (!d) return;
    n++;
    const t = tbIcsEchapper(titre);
    lignes.push('BEGIN:VEVENT', 'UID:' + String(uid).replace(/[^A-Za-z0-9_.-]/g, '_') + '@riviv-irorurave',
      'DTSTAMP:' + stamp, 'DTSTART;VALUE=DATE:' + d.debut, 'DTEND;VALUE=DATE:' + d.fin,
      'SUMMARY:' + t, 'DESCRIPTION:' + tbIcsEchapper(description), 'TRANSP:TRANSPARENT',
      'BEGIN:VALARM', 'ACTION:DISPLAY', 'DESCRIPTION:' + t, 'TRIGGER:-P' + rappel + 'D', 'END:VALARM', 'END:VEVENT');
  };
  for (const l of b.lit) {
    const ref = l.ref || '';
    const q = ref + ' — ' + (l.obj || '') + (l.adv ? ' c/ ' + l.adv : '');
    const info = [l.jur || '', l.rg ? 'RG ' + l.rg : ''].filter(Boolean).join(' · ');
    if (l.aud) evenement(ref + '-aud-' + l.aud, l.aud, 'Audience — ' + q, info, 2);
    (Array.isArray(l.events) ? l.events : []).forEach((e, i) => {
      if (!e || !e.date) return;
      if (e.type === 'Audience' && e.date === l.aud) return;
      evenement(ref + '-ev-' + i + '-' + e.date, e.date, (e.type || 'Événement') + ' — ' + q,
        [e.desc || '', info].filter(Boolean).join('\n'), e.type === 'Audience' ? 2 : 1);
    });
  }
  for (const c of b.ctr) {
    if (!tbCourant(c) || !c.fin) continue;
    evenement((c.ref || '') + '-fin-' + c.fin, c.fin, 'Fin du contrat — ' + (c.ref || '') + ' ' + (c.titre || ''),
      [c.partie || '', c.type || ''].filter(Boolean).join(' · '), 30);
  }
  lignes.push('END:VCALENDAR');
  return { texte: lignes.map(tbIcsPlier).join('\r\n') + '\r\n', n };
}

// Bouton « Exporter l'agenda (.ics) ». Le message n'est donné qu'une fois l'enregistrement confirmé.
function sjExporterIcs() {
  const r = tbIcsTexte(window.DB, new Date());
  if (!r.n) { toast('Aucune date à exporter (audiences, événements, fins de contrats)', 'err'); return; }
  sjTelecharger('diligences-agenda.ics', r.texte, 'text/calendar;charset=utf-8');
  const annoncer = () => toast(r.n + ' date(s) exportée(s) — ouvrez le fichier .ics avec votre agenda', 'ok');
  const sortie = window.ordalisSortie;
  if (sortie && typeof sortie.then === 'function') sortie.then(ok => { if (ok) annoncer(); });
  else annoncer();
}
